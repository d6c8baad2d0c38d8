// The dialog manager and the standard controls of platform/window: dialogs made from templates
// (modeless and modal), the dialog keyboard, message boxes, and the button, static, edit and
// list box window classes. Include this header after (or instead of) platform/window.h.
//
// Error contract as in platform/window.h: BOOL, a handle or a count, with the calling thread's
// last error on failure. Without a desktop a dialog cannot be created: the modeless functions
// return null, the modal ones -1, and nothing is printed.
//
// Threading: a dialog and its controls belong to the thread that created them. The end of a
// dialog is a flag of that dialog: EndDialog ends only its own modal loop (or hides a modeless
// dialog), never another dialog's loop that runs on the same thread.
#pragma once

#include "platform/window/export.h"

#include "platform/dialog_template.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// Command ids and message-box flags.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;

// ---------------------------------------------------------------------------------------------
// Dialog messages and codes.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr LRESULT DC_HASDEFID = 0x534B;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Buttons.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0x0000;
constexpr WPARAM BST_CHECKED = 0x0001;
constexpr LRESULT BST_PUSHED = 0x0004;
constexpr LRESULT BST_FOCUS = 0x0008;
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;

// Statics.
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr WPARAM IMAGE_ICON = 1;

// Edits.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;

// List boxes.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// ---------------------------------------------------------------------------------------------
// Dialogs. `instance` is accepted for the platform's signature and not used: templates come by
// pointer, the caller picks the module and the language.
ZWINDOW_API HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND parent, DLGPROC proc,
                                LPARAM initParam);
ZWINDOW_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND parent, DLGPROC proc,
                                LPARAM initParam);
// Ends the dialog: a modal loop returns `result` once the current message is handled; a
// modeless dialog is hidden and keeps its window.
ZWINDOW_API BOOL EndDialog(HWND dialog, INT_PTR result);
ZWINDOW_API LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the dialog keys for `dialog` and dispatches every other message meant for it or one
// of its controls. FALSE when the message is not for the dialog (the caller dispatches it).
ZWINDOW_API BOOL IsDialogMessageA(HWND dialog, MSG* msg);

ZWINDOW_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
ZWINDOW_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
ZWINDOW_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
ZWINDOW_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
ZWINDOW_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
ZWINDOW_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
ZWINDOW_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons with ids first..last.
ZWINDOW_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
ZWINDOW_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
ZWINDOW_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units of `dialog`'s font to pixels, in place.
ZWINDOW_API BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units of the dialog font: LOWORD horizontal, HIWORD vertical.
ZWINDOW_API LONG GetDialogBaseUnits();

// A small modal box with an icon, the text and its buttons (MB_OK, MB_OKCANCEL, MB_YESNO);
// the result is the id of the button pressed, IDCANCEL for Escape and the close box, and 0
// when there is no desktop.
ZWINDOW_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace zendrik::window {

// Registers the dialog class ("#32770") and the standard controls ("BUTTON", "STATIC", "EDIT",
// "LISTBOX") as system classes; the dialog functions call it themselves.
ZWINDOW_API void registerStandardControls();

// Base units of the dialog font that templates name (every name maps to the one stand-in).
ZWINDOW_API BaseUnits dialogFontBaseUnits();

}  // namespace zendrik::window
