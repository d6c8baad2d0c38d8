// Dialog templates and pictures in the module's resources.
#include "classlib/dialog.h"

namespace {

const zendrik::classlib::ResourceData* find(const char* kind, UINT id, WORD language = 0)
{
    return zendrik::classlib::moduleResources().find(kind, id, language);
}

}  // namespace

void AfxAddDialogTemplate(UINT id, LANGID language, const DLGTEMPLATE& dialog)
{
    zendrik::classlib::moduleResources().add(AFX_RESOURCE_DIALOG, id, {&dialog, sizeof dialog, language});
}

const DLGTEMPLATE* AfxFindDialogTemplate(UINT id)
{
    // The table answers the language asked for, else a neutral one, else the lowest language
    // number; English comes before that fallback.
    const LANGID user = zendrik::window::userLanguage();
    const zendrik::classlib::ResourceData* entry = find(AFX_RESOURCE_DIALOG, id, user);
    if (entry && entry->language != user && user != LANGID_ENGLISH) {
        if (const auto* english = find(AFX_RESOURCE_DIALOG, id, LANGID_ENGLISH); english && english->language == LANGID_ENGLISH)
            entry = english;
    }
    return entry ? static_cast<const DLGTEMPLATE*>(entry->data) : nullptr;
}

HBITMAP AfxLoadBitmapResource(UINT id)
{
    const zendrik::classlib::ResourceData* entry = find(AFX_RESOURCE_BITMAP, id);
    if (!entry || !entry->data)
        return nullptr;
    const auto* bitmap = static_cast<const BITMAP*>(entry->data);
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, 1, bitmap->bmBitsPixel, bitmap->bmBits);
}

HICON AfxLoadIconResource(UINT id)
{
    const zendrik::classlib::ResourceData* entry = find(AFX_RESOURCE_ICON, id);
    if (!entry || !entry->data)
        return nullptr;
    return CreateIconFromResourceEx(static_cast<const BYTE*>(entry->data), static_cast<DWORD>(entry->size), TRUE,
                                    0x00030000, 0, 0, LR_DEFAULTCOLOR);
}
