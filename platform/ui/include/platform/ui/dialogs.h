// The dialog layer: every dialog, property sheet and wizard of the programs is written once, as
// rows of {kind, control id, text}, close to how it is described, and is driven by control id.
//
// A dialog:
//   class Clip : public platform::ui::Dialog {
//    public:
//     Clip() : Dialog(102, "Clip", {{Kind::Label, IDC_STATIC, "Length"},
//                                    {Kind::Edit, 1002, "", SameLine},
//                                    {Kind::Check, 1015, "Background running?"},
//                                    {Kind::Button, IDOK, "OK", Default},
//                                    {Kind::Button, IDCANCEL, "Cancel", SameLine}}) {
//       BindInt(1002, length, 0, 12000);    // refused on OK with a message; the dialog stays
//       BindCheck(1015, background);
//       OnCommand(1015, [this] { Enable(1002, !IsChecked(1015)); });
//     }
//     int length = 25, background = 0;
//    protected:
//     void OnInitDialog() override { Dialog::OnInitDialog(); Enable(1002, !background); }
//   };
//   Clip clip; if (clip.Run() == IDOK) use(clip.length);
//
// Control ids are the widgets' object names. OnInitDialog runs before the dialog shows (by
// default it shows the bound members); OnOK by default reads and checks them and ends with IDOK.
// Setting a control's state from code never runs its handlers; handlers answer the user only.
//
// Sheets and wizards (sheet.h): derive pages from PropertyPage (rows, bindings, OnSetActive,
// OnKillActive, OnWizardNext/Back returning 0, -1 or a template id, OnWizardFinish, OnApply),
// add them to a PropertySheet, SetWizardMode() for a wizard, Run(): IDOK/IDCANCEL, or
// ID_WIZFINISH for a finished wizard.
//
// Message boxes, file and colour choosers and launching go through seams.h (MessageBox,
// ChooseFile, ChooseColour, StartProgram, OpenTarget), never straight to Qt or the system, so
// that tests replace them. Tests drive dialogs off screen with harness.h.
#pragma once

#include "platform/ui/controlset.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ids.h"
#include "platform/ui/rows.h"
#include "platform/ui/seams.h"
#include "platform/ui/sheet.h"
