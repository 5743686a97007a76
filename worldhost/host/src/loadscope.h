// What one read of a world file keeps while it lasts (answers, files read): the outermost of nested
// scopes owns it and the scopes inside share it, so that a group file read within a world's read
// sees the world's, and the outermost scope's end forgets it all.
#pragma once

template <class Scope>
class WHOutermostScope {
 public:
  WHOutermostScope() : outermost_(current_ == nullptr) {
    if (outermost_) current_ = static_cast<Scope*>(this);
  }
  ~WHOutermostScope() {
    if (outermost_) current_ = nullptr;
  }
  WHOutermostScope(const WHOutermostScope&) = delete;
  WHOutermostScope& operator=(const WHOutermostScope&) = delete;

  // The outermost scope alive; nullptr outside any. The engine runs on one thread.
  static Scope* Current() { return current_; }

 private:
  inline static Scope* current_ = nullptr;
  const bool outermost_;
};
