// Numbers that the dialogs of every program share: results, standard command ids, message-box
// styles and wizard buttons. Control ids of a dialog are its own; these are the common ones.
#pragma once

namespace platform::ui {

constexpr int IDC_STATIC = -1;  // a control that nothing refers to

// Dialog and message-box results; also the ids of the buttons that give them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Commands shared by the programs and the buttons of property sheets and wizards.
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_HELP = 57670;
constexpr int ID_APPLY_NOW = 12321;
constexpr int ID_WIZBACK = 12323;
constexpr int ID_WIZNEXT = 12324;
constexpr int ID_WIZFINISH = 12325;  // also what a wizard's Run returns after Finish

// Message-box styles: one button set, optionally or-ed with one icon.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_ABORTRETRYIGNORE = 0x02,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_RETRYCANCEL = 0x05,
  MB_BUTTONMASK = 0x0F,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
};

// The buttons a wizard page offers (or-ed).
enum : unsigned {
  PSWIZB_BACK = 1,
  PSWIZB_NEXT = 2,
  PSWIZB_FINISH = 4,
  PSWIZB_DISABLEDFINISH = 8,
};

}  // namespace platform::ui
