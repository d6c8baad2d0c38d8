// The setup program's dialog template and strings, and the registration of its pictures.
#include "launcher/setup_resources.h"

#include "launcher/setup_resource_ids.h"

#include "classlib/dialog.h"
#include "classlib/resources.h"


namespace zendrik::launcher {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kInfoStyle =
    kChild | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kListStyle = kChild | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// Template order is the tab order: Setup, Exit, the text, the list.
const DLGITEMTEMPLATE kSetupItems[] = {
    {"BUTTON", IDC_SETUP, "&Setup", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 386, 100, 43, 33},
    {"BUTTON", IDCANCEL, "Exit", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 280, 178, 42, 14},
    {"EDIT", IDC_INFO, "", kInfoStyle, 0, 7, 7, 239, 185},
    {"LISTBOX", IDC_PRODUCTS, "", kListStyle, 0, 255, 60, 121, 112},
    {"STATIC", IDC_DISC_PICTURE, "#130", kChild | SS_BITMAP, 0, 386, 7, 35, 35},
    {"STATIC", IDC_MAKER_PICTURE, "#129", kChild | SS_BITMAP, 0, 386, 182, 36, 10},
    {"STATIC", IDC_STATIC, "Orvella Software GmbH\r\nAm Lindenhang 14\r\nD-36419 Fennbach",
     kChild | SS_CENTER | SS_NOPREFIX | WS_GROUP, 0, 253, 11, 124, 29},
};

constexpr DWORD kSetupStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

const zendrik::classlib::StringResource kStrings[] = {
    {IDS_SETUP_INFO, "\r\n\r\n\r\nSelect the program you want to install\r\n\r\nand press Setup."},
    {IDS_SETUP_CAPTION, "&Setup"},
};

BITMAP bitmapOf(PixelArt& art)
{
    // Bitmaps keep their colours only; the table's bitmaps are 32 bits per pixel, top down.
    for (auto& pixel : art.argb)
        pixel &= 0x00FFFFFF;
    BITMAP bitmap{};
    bitmap.bmWidth = art.width;
    bitmap.bmHeight = art.height;
    bitmap.bmWidthBytes = art.width * 4;
    bitmap.bmPlanes = 1;
    bitmap.bmBitsPixel = 32;
    bitmap.bmBits = art.argb.data();
    return bitmap;
}

std::vector<unsigned char> pngOf(const PixelArt& art)
{
    return zendrik::window::encodePng(art.width, art.height, art.argb);
}

// Drawn once and kept for the module's life: the resource table points into them.
struct Pictures {
    Pictures()
        : icon(pngOf(DrawApplicationIcon(32)))
        , smallIcon(pngOf(DrawApplicationIcon(16)))
        , disc(DrawDiscPicture())
        , maker(DrawMakerPicture())
        , discBitmap(bitmapOf(disc))
        , makerBitmap(bitmapOf(maker))
    {
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    std::vector<unsigned char> icon;
    std::vector<unsigned char> smallIcon;
    PixelArt disc;
    PixelArt maker;
    BITMAP discBitmap;
    BITMAP makerBitmap;
};

const Pictures& pictures()
{
    static const Pictures drawn;
    return drawn;
}

}  // namespace

const DLGTEMPLATE kSetupDialogTemplate{
    kSetupStyle, WS_EX_APPWINDOW, 0, 0, 436, 199, "Orvella CD Setup", "MS Sans Serif", 8, kSetupItems};

void RegisterSetupResources()
{
    const Pictures& pictures = zendrik::launcher::pictures();
    auto& resources = zendrik::classlib::moduleResources();
    resources.addStrings(kStrings);
    AfxAddDialogTemplate(IDD_SETUP_DIALOG, LANGID_ENGLISH, kSetupDialogTemplate);
    resources.add(AFX_RESOURCE_ICON, IDR_MAINFRAME, {pictures.icon.data(), pictures.icon.size(), LANGID_ENGLISH});
    resources.add(kSmallIconKind, IDR_MAINFRAME, {pictures.smallIcon.data(), pictures.smallIcon.size(), LANGID_ENGLISH});
    resources.add(AFX_RESOURCE_BITMAP, IDB_DISC, {&pictures.discBitmap, sizeof(BITMAP), LANGID_ENGLISH});
    resources.add(AFX_RESOURCE_BITMAP, IDB_MAKER, {&pictures.makerBitmap, sizeof(BITMAP), LANGID_ENGLISH});
}

}  // namespace zendrik::launcher
