#include "classlib/dc.h"

namespace {

HFONT measuringFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    return font;
}

}  // namespace

CRecordingDC::CRecordingDC()
{
    m_measure = CreateCompatibleDC(nullptr);
    if (m_measure)
        ::SelectObject(m_measure, measuringFont());
}

CRecordingDC::~CRecordingDC()
{
    if (m_measure)
        DeleteDC(m_measure);
}

std::vector<CRecordingDC::Call> CRecordingDC::callsOf(Kind kind) const
{
    std::vector<Call> selected;
    for (const Call& call : calls) {
        if (call.kind == kind)
            selected.push_back(call);
    }
    return selected;
}

COLORREF CRecordingDC::SetTextColor(COLORREF colour)
{
    const COLORREF old = m_textColour;
    m_textColour = colour;
    calls.push_back({Kind::TextColour, {}, 0, 0, {}, colour, 0});
    return old;
}

COLORREF CRecordingDC::SetBkColor(COLORREF colour)
{
    const COLORREF old = m_bkColour;
    m_bkColour = colour;
    calls.push_back({Kind::BkColour, {}, 0, 0, {}, colour, 0});
    return old;
}

int CRecordingDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    m_bkMode = mode;
    calls.push_back({Kind::BkMode, {}, 0, 0, {}, 0, mode});
    return old;
}

HGDIOBJ CRecordingDC::SelectObject(HGDIOBJ object)
{
    calls.push_back({Kind::Select, {}, 0, 0, {}, 0, 0});
    return m_measure ? ::SelectObject(m_measure, object) : nullptr;
}

BOOL CRecordingDC::TextOut(int x, int y, LPCTSTR text, int length)
{
    calls.push_back({Kind::Text, std::string(text ? text : "", text && length > 0 ? static_cast<std::size_t>(length) : 0), x, y,
                     {}, m_textColour, 0});
    return TRUE;
}

int CRecordingDC::DrawText(LPCTSTR text, int length, LPRECT rect, UINT format)
{
    const std::string run = length < 0 ? std::string(text ? text : "") : std::string(text ? text : "", static_cast<std::size_t>(length));
    const SIZE extent = GetTextExtent(run.c_str(), static_cast<int>(run.size()));
    if (format & DT_CALCRECT) {
        if (rect) {
            rect->right = rect->left + extent.cx;
            rect->bottom = rect->top + extent.cy;
        }
        return extent.cy;
    }
    Call call{Kind::Text, run, rect ? static_cast<int>(rect->left) : 0, rect ? static_cast<int>(rect->top) : 0, {}, m_textColour, 0};
    if (rect)
        call.rect = *rect;
    calls.push_back(call);
    return extent.cy;
}

SIZE CRecordingDC::GetTextExtent(LPCTSTR text, int length) const
{
    if (fixedCharWidth > 0)
        return {fixedCharWidth * length, fixedCharHeight};
    SIZE size{0, 0};
    if (m_measure)
        ::GetTextExtentPoint32A(m_measure, text, length, &size);
    return size;
}

BOOL CRecordingDC::GetTextMetrics(TEXTMETRICA* metrics) const
{
    if (!metrics)
        return FALSE;
    if (fixedCharWidth > 0) {
        *metrics = TEXTMETRICA{};
        metrics->tmHeight = fixedCharHeight;
        metrics->tmAveCharWidth = fixedCharWidth;
        metrics->tmMaxCharWidth = fixedCharWidth;
        return TRUE;
    }
    return m_measure ? ::GetTextMetricsA(m_measure, metrics) : FALSE;
}

void CRecordingDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    m_bkColour = colour;
    calls.push_back({Kind::Fill, {}, rect ? static_cast<int>(rect->left) : 0, rect ? static_cast<int>(rect->top) : 0,
                     rect ? *rect : RECT{}, colour, 0});
}

int CRecordingDC::FillRect(LPCRECT rect, HBRUSH)
{
    calls.push_back({Kind::Fill, {}, rect ? static_cast<int>(rect->left) : 0, rect ? static_cast<int>(rect->top) : 0,
                     rect ? *rect : RECT{}, CLR_INVALID, 0});
    return 1;
}

BOOL CRecordingDC::Rectangle(int left, int top, int right, int bottom)
{
    calls.push_back({Kind::Rectangle, {}, left, top, RECT{left, top, right, bottom}, 0, 0});
    return TRUE;
}

POINT CRecordingDC::MoveTo(int x, int y)
{
    const POINT old = m_position;
    m_position = {x, y};
    return old;
}

BOOL CRecordingDC::LineTo(int x, int y)
{
    calls.push_back({Kind::Line, {}, x, y, RECT{m_position.x, m_position.y, x, y}, 0, 0});
    m_position = {x, y};
    return TRUE;
}

BOOL CRecordingDC::DrawEdge(LPRECT rect, UINT edge, UINT)
{
    calls.push_back({Kind::Edge, {}, 0, 0, rect ? *rect : RECT{}, 0, static_cast<int>(edge)});
    return TRUE;
}

BOOL CRecordingDC::DrawIcon(int x, int y, HICON)
{
    calls.push_back({Kind::Icon, {}, x, y, {}, 0, 0});
    return TRUE;
}

BOOL CRecordingDC::BitBlt(int x, int y, int width, int height, CDC*, int, int, DWORD)
{
    calls.push_back({Kind::Blit, {}, x, y, RECT{x, y, x + width, y + height}, 0, 0});
    return TRUE;
}
