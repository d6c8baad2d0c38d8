// Texts are Windows-1252, as the templates of the platform hold them; a literal is split
// after each escaped byte so that a following letter is not read as a hex digit.
#include "dialog_templates.h"

#include "classlib/dialog.h"
#include "classlib/resources.h"

namespace zendrik::server {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX | WS_GROUP;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
constexpr DWORD kParameterStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;

// Both languages share ids, positions and sizes; only texts and the push buttons' group style
// differ. The German template lets the port group run on over OK and Cancel.
#define PARAMETER_ITEMS(BAUD, DATABITS, STOPBITS, PARITY, NONE, ODD, EVEN, PROTOCOL, NOHANDSHAKE, PORT, CANCEL, BUTTONGROUP) \
    {"BUTTON", IDC_STATIC, BAUD, kGroupBox, 0, 20, 15, 150, 50},                                      \
    {"BUTTON", 16000, "110", kFirstRadio, 0, 25, 30, 28, 10},                                         \
    {"BUTTON", 16001, "300", kRadio, 0, 60, 30, 28, 10},                                              \
    {"BUTTON", 16002, "600", kRadio, 0, 95, 30, 28, 10},                                              \
    {"BUTTON", 16003, "1200", kRadio, 0, 130, 30, 32, 10},                                            \
    {"BUTTON", 16004, "2400", kRadio, 0, 25, 45, 32, 10},                                             \
    {"BUTTON", 16005, "4800", kRadio, 0, 60, 45, 32, 10},                                             \
    {"BUTTON", 16006, "9600", kRadio, 0, 95, 45, 32, 10},                                             \
    {"BUTTON", 16007, "19200", kRadio, 0, 130, 45, 36, 10},                                           \
    {"BUTTON", IDC_STATIC, DATABITS, kGroupBox, 0, 20, 75, 80, 35},                                   \
    {"BUTTON", 16008, "7", kFirstRadio, 0, 35, 90, 20, 10},                                           \
    {"BUTTON", 16009, "8", kRadio, 0, 70, 90, 20, 10},                                                \
    {"BUTTON", IDC_STATIC, STOPBITS, kGroupBox, 0, 160, 75, 80, 35},                                  \
    {"BUTTON", 16010, "1", kFirstRadio, 0, 175, 90, 20, 10},                                          \
    {"BUTTON", 16011, "2", kRadio, 0, 210, 90, 20, 10},                                               \
    {"BUTTON", IDC_STATIC, PARITY, kGroupBox, 0, 20, 120, 70, 70},                                    \
    {"BUTTON", 16012, NONE, kFirstRadio, 0, 25, 130, 34, 10},                                         \
    {"BUTTON", 16013, ODD, kRadio, 0, 25, 145, 47, 10},                                               \
    {"BUTTON", 16014, EVEN, kRadio, 0, 25, 160, 39, 10},                                              \
    {"BUTTON", IDC_STATIC, PROTOCOL, kGroupBox, 0, 97, 120, 75, 70},                                  \
    {"BUTTON", 16015, NOHANDSHAKE, kFirstRadio, 0, 107, 130, 30, 10},                                 \
    {"BUTTON", 16016, "XON / XOFF", kRadio, 0, 107, 145, 57, 10},                                     \
    {"BUTTON", 16017, "DTR / DSR", kRadio, 0, 107, 160, 54, 10},                                      \
    {"BUTTON", 16018, "RTS / CTS", kRadio, 0, 107, 175, 52, 10},                                      \
    {"BUTTON", IDC_STATIC, PORT, kGroupBox, 0, 180, 120, 60, 70},                                     \
    {"BUTTON", 16019, "COM1", kFirstRadio, 0, 190, 130, 36, 10},                                      \
    {"BUTTON", 16020, "COM2", kRadio, 0, 190, 145, 36, 10},                                           \
    {"BUTTON", 16021, "COM3", kRadio, 0, 190, 160, 36, 10},                                           \
    {"BUTTON", 16022, "COM4", kRadio, 0, 190, 175, 36, 10},                                           \
    {"BUTTON", IDOK, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | (BUTTONGROUP), 0, 190, 20, 50, 14}, \
    {"BUTTON", IDCANCEL, CANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP | (BUTTONGROUP), 0, 190, 50, 50, 14}

const DLGITEMTEMPLATE kParameterItemsGerman[] = {PARAMETER_ITEMS(
    "\xDC" "bertragungsrate  (&Baud)", "&Datenbits", "&Stopbits", "&Parit\xE4" "t", "Keine", "Ungerade",
    "Gerade", "Pr&otokoll", "Kein", "&Anschluss", "Abbrechen", 0)};

const DLGITEMTEMPLATE kParameterItemsEnglish[] = {PARAMETER_ITEMS(
    "&Baud rate", "&Length", "&Stop bits", "P&arity", "None", "Odd", "Even", "&Handshake", "None", "&Port",
    "Cancel", WS_GROUP)};

#undef PARAMETER_ITEMS

constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kLine = kChild | SS_CENTER | WS_GROUP;

const DLGITEMTEMPLATE kMsgBoxItems[] = {
    {"BUTTON", IDCANCEL, "", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 67, 62, 50, 14},
    {"STATIC", IDC_MSGBOX_MESSAGE, "", kLine, 0, 16, 22, 153, 8},
    {"STATIC", IDC_MSGBOX_TEXT, "", kLine, 0, 14, 46, 157, 8},
};

const DLGITEMTEMPLATE kExtMsgBoxItems[] = {
    {"BUTTON", IDC_EXTMSGBOX_DEFBUTTON, "", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 20, 55, 57, 14},
    {"BUTTON", IDCANCEL, "", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 110, 55, 55, 14},
    {"STATIC", IDC_EXTMSGBOX_TEXT1, "", kLine, 0, 10, 15, 165, 8},
    {"STATIC", IDC_EXTMSGBOX_TEXT2, "", kLine, 0, 5, 30, 175, 8},
};

}  // namespace

const DLGTEMPLATE kParameterDialogGerman{
    kParameterStyle, 0, 0, 0, 262, 210, "Daten\xFC" "bertragung", "MS Sans Serif", 8, kParameterItemsGerman};
const DLGTEMPLATE kParameterDialogEnglish{
    kParameterStyle, 0, 0, 0, 262, 210, "Data transfer", "MS Sans Serif", 8, kParameterItemsEnglish};
const DLGTEMPLATE kMsgBoxDialog{kBoxStyle | DS_CENTER, 0, 0, 0, 186, 95, "", "MS Sans Serif", 8, kMsgBoxItems};
const DLGTEMPLATE kExtMsgBoxDialog{kBoxStyle, 0, 0, 0, 186, 81, "", "MS Sans Serif", 8, kExtMsgBoxItems};

void registerDialogTemplates()
{
    AfxAddDialogTemplate(IDD_PARAMETER, LANGID_GERMAN, kParameterDialogGerman);
    AfxAddDialogTemplate(IDD_PARAMETER, LANGID_ENGLISH, kParameterDialogEnglish);
    AfxAddDialogTemplate(IDD_MSGBOX, LANGID_GERMAN, kMsgBoxDialog);
    AfxAddDialogTemplate(IDD_EXTMSGBOX, LANGID_GERMAN, kExtMsgBoxDialog);
}

}  // namespace zendrik::server
