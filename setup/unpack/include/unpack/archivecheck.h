// The check of the installation archive before anything is installed. The check file holds the
// archive's size in bytes (line 1) and "SHA256=" with its digest (line 2); both must match the
// archive as it is read once. The bytes read are copied into an unnamed file of this process in the
// temporary folder ($TMPDIR, else /tmp) as they are hashed, and the unpacking reads that copy from
// its start, so that the bytes checked are the bytes unpacked whatever happens to the archive
// meanwhile. The digest finds damage, not deliberate change.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace setup {

constexpr const char* kDigestPrefix = "SHA256=";

// Files whose first bytes the log shows when the check fails.
struct CheckDiagnostics {
  std::string kindFile;    // the install-kind file
  std::string configFile;  // setuplaunch.cfg
};

class CheckedArchive {
 public:
  bool Passed() const { return passed_; }
  // The private copy of the checked archive (valid only when the check passed).
  FILE* File() const { return file_.get(); }
  // Why the copy could not be made (the temporary folder and the system's word), which fails the
  // check of a whole archive; "" when it was made.
  const std::string& CopyFailure() const { return copyFailure_; }

 private:
  friend CheckedArchive CheckArchive(const std::string&, const std::string&, const CheckDiagnostics&,
                                     const std::function<void(const std::string&)>&);
  bool passed_ = false;
  std::string copyFailure_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_{nullptr, &std::fclose};
};

// Every line the check has to say goes to log.
CheckedArchive CheckArchive(const std::string& archive, const std::string& checkFile,
                            const CheckDiagnostics& diagnostics, const std::function<void(const std::string&)>& log);

}  // namespace setup
