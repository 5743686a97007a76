/*
 * Lets the user pick a film codec in a small modal dialog. The constructor lays out the controls,
 * the dialog's init and OK handlers move the codec into the list and back out, and the caller's
 * value is written only after OK.
 */
#include "filmoptionsdialog.h"

#include "platform/ui/dialog.h"

namespace platform::ui {
namespace {

enum { kCompressorList = 1000 };
// The rows of the list, in codec order.
constexpr const char* kCodecs = "Full Frames (Uncompressed)\nMotion JPEG";
constexpr int kCodecCount = 2;

class FilmOptionsDialog : public Dialog {
 public:
  // A codec without a row, such as 2 or -1, opens the dialog on row 0.
  explicit FilmOptionsDialog(int codec)
      : Dialog(0, "Video Compression",
               {{Kind::Label, IDC_STATIC, "Compressor:"},
                {Kind::DropList, kCompressorList, kCodecs, SameLine},
                {Kind::Button, IDOK, "OK", Default},
                {Kind::Button, IDCANCEL, "Cancel", SameLine}}),
        codec_(codec >= 0 && codec < kCodecCount ? codec : 0) {}

  int Codec() const { return codec_; }

 protected:
  void OnInitDialog() override { SetCurSel(kCompressorList, codec_); }
  void OnOK() override {
    codec_ = CurSel(kCompressorList) >= 0 ? CurSel(kCompressorList) : codec_;
    EndDialog(IDOK);
  }

 private:
  int codec_;
};

}  // namespace

int ChooseFilmOptions(int* codec) {
  if (!codec) return 0;
  FilmOptionsDialog dialog(*codec);
  if (dialog.Run() != IDOK) return 0;
  *codec = dialog.Codec();
  return 1;
}

}  // namespace platform::ui
