#include "classlib/controls.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

CButton::~CButton() = default;
CListBox::~CListBox() = default;
CStatic::~CStatic() = default;
CEdit::~CEdit() = default;

void CListBox::GetText(int index, CString& text) const
{
    const int length = GetTextLen(index);
    if (length < 0) {
        text.Empty();
        return;
    }
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    text = CString(buffer.c_str(), copied > 0 ? copied : 0);
}
