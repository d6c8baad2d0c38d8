#include "monitor_view.h"

#include "monitor_layout.h"

#include <algorithm>
#include <cstring>

using zendrik::ui::monitorColumnPage;
using zendrik::ui::monitorColumnScroll;
using zendrik::ui::monitorLineScroll;
using zendrik::ui::monitorVisibleLines;

namespace {

constexpr BYTE kLineFeed = 0x0A;
constexpr BYTE kCarriageReturn = 0x0D;
constexpr int kLongestLine = kMonitorColumns - 1;
constexpr int kScrollAway = 4;  // lines dropped at once when the buffer is full

}  // namespace

BEGIN_MESSAGE_MAP(CMonitorView, CWnd)
    ON_WM_PAINT()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CMonitorView::CMonitorView()
    : m_hexMode(0),
      m_firstColumn(0),
      m_column(0),
      m_currentColour(0),
      m_visibleLines(0),
      m_firstLine(0),
      m_currentLine(0)
{
    for (int line = 0; line < kMonitorLines; ++line) {
        m_lineText[line][0] = '\0';
        std::fill_n(m_lineColours[line], kMonitorColumns, kMonitorNoColour);
    }
}

CMonitorView::~CMonitorView()
{
    m_controlChars.RemoveAll();
    m_controlColours.RemoveAll();
}

CString CMonitorView::HexText(BYTE ch)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[] = {digits[ch >> 4], digits[ch & 0x0F], '\0'};
    return CString(text);
}

// The buffer works without a window; only a view that has one is redrawn.
void CMonitorView::redraw()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CMonitorView::startLine()
{
    m_column = 0;
    ++m_currentLine;
    if (m_currentLine >= kMonitorLines) {
        for (int line = 0; line < kMonitorLines - kScrollAway; ++line) {
            std::strcpy(m_lineText[line], m_lineText[line + kScrollAway]);
            std::copy_n(m_lineColours[line + kScrollAway], kMonitorColumns, m_lineColours[line]);
        }
        m_currentLine -= kScrollAway;
        for (int line = m_currentLine; line < kMonitorLines; ++line) {
            m_lineText[line][0] = '\0';
            std::fill_n(m_lineColours[line], kMonitorColumns, kMonitorNoColour);
        }
    }
    m_lineColours[m_currentLine][0] = m_currentColour;
    if (m_currentLine >= m_visibleLines) {
        ++m_firstLine;
        if (m_firstLine > kMonitorLines - m_visibleLines)
            m_firstLine = kMonitorLines - m_visibleLines;
    }
}

BOOL CMonitorView::InsertChar(BYTE ch)
{
    if (ch == kCarriageReturn && !m_hexMode)
        return TRUE;
    for (INT_PTR i = 0; i < m_controlChars.GetSize(); ++i) {
        if (m_controlChars[i] == ch) {
            m_currentColour = m_controlColours[i];
            m_lineColours[m_currentLine][m_column] = m_currentColour;
            return TRUE;
        }
    }
    const CString text = m_hexMode ? HexText(ch) + ' ' : CString(static_cast<TCHAR>(ch));
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        const bool lineFeed = static_cast<BYTE>(c) == kLineFeed && !m_hexMode;
        if (lineFeed || static_cast<int>(std::strlen(m_lineText[m_currentLine])) >= kLongestLine) {
            startLine();
            if (lineFeed) {
                redraw();
                return TRUE;
            }
        }
        m_lineText[m_currentLine][m_column] = c;
        ++m_column;
        m_lineText[m_currentLine][m_column] = '\0';
    }
    redraw();
    return TRUE;
}

BOOL CMonitorView::InsertString(CString text)
{
    BOOL result = FALSE;
    for (int i = 0; i < text.GetLength(); ++i) {
        result = InsertChar(static_cast<BYTE>(text[i]));
        if (!result)
            break;
    }
    return result;
}

void CMonitorView::DrawLine(CDC* dc, CString text, int row, int line)
{
    const SIZE extent = dc->GetTextExtent(text);
    const int y = extent.cy * row;
    int x = 1;
    const COLORREF* cells = m_lineColours[line];
    // Positions outside the buffer row would read foreign memory; they draw nothing instead.
    const int first = std::clamp(m_firstColumn, 0, kMonitorColumns - 1);
    const int end = std::min(text.GetLength(), kMonitorColumns);
    COLORREF runColour = 0;
    for (int column = first; column >= 0; --column) {
        if (cells[column] != kMonitorNoColour) {
            runColour = cells[column];
            dc->SetTextColor(runColour);
            break;
        }
    }
    CString run;
    for (int column = first; column < end; ++column) {
        const COLORREF cell = cells[column];
        if (cell != kMonitorNoColour && cell != runColour) {
            runColour = cell;
            if (!run.IsEmpty()) {
                dc->TextOut(x, y, run);
                x += dc->GetTextExtent(run).cx;
                run.Empty();
            }
            dc->SetTextColor(cell);
        }
        run += text[column];
    }
    dc->TextOut(x, y, run);
}

void CMonitorView::OnPaint()
{
    CPaintDC dc(this);
    dc.SetBkColor(kMonitorBackground);
    SetScrollPos(SB_VERT, m_firstLine, TRUE);
    SetScrollPos(SB_HORZ, m_firstColumn, TRUE);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(&client, kMonitorBackground);
    const int end = std::min(m_firstLine + m_visibleLines, kMonitorLines);
    int row = 0;
    for (int line = m_firstLine; line < end; ++line, ++row) {
        if (m_firstColumn < static_cast<int>(std::strlen(m_lineText[line])))
            DrawLine(&dc, CString(m_lineText[line]), row, line);
    }
}

void CMonitorView::Layout(int left, int top, int right, int bottom)
{
    SIZE extent{0, 0};
    {
        CClientDC dc(this);
        extent = dc.GetTextExtent("O", 1);
    }
    m_visibleLines = monitorVisibleLines(bottom - top, extent.cy);
    if (m_currentLine < m_visibleLines)
        m_firstLine = 0;

    SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(SB_VERT, &vertical, SIF_ALL);
    vertical.nPage = static_cast<UINT>(std::max(m_visibleLines, 0));
    SetScrollInfo(SB_VERT, &vertical, TRUE);

    SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(SB_HORZ, &horizontal, SIF_ALL);
    m_firstColumn = std::max(horizontal.nPos, 0);
    horizontal.nPage = static_cast<UINT>(std::max(monitorColumnPage(right - left, extent.cx), 0));
    SetScrollInfo(SB_HORZ, &horizontal, TRUE);

    MoveWindow(left, top, right - left, bottom - top, TRUE);
}

void CMonitorView::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    int minimum = 0;
    int maximum = 0;
    if (code == SB_LINEDOWN || code == SB_PAGEDOWN)
        GetScrollRange(SB_VERT, &minimum, &maximum);
    const auto step = monitorLineScroll(static_cast<int>(code), static_cast<int>(position), m_firstLine,
                                        m_visibleLines, maximum);
    m_firstLine = step.first;
    if (step.changed)
        Invalidate(TRUE);
    CWnd::OnVScroll(code, position, scrollBar);
}

void CMonitorView::OnHScroll(UINT code, UINT position, CWnd* scrollBar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(SB_HORZ, &info, SIF_PAGE);
    int minimum = 0;
    int maximum = 0;
    GetScrollRange(SB_HORZ, &minimum, &maximum);
    const auto step = monitorColumnScroll(static_cast<int>(code), static_cast<int>(position), m_firstColumn,
                                          static_cast<int>(info.nPage), minimum, maximum);
    m_firstColumn = step.first;
    if (step.changed)
        Invalidate(TRUE);
    CWnd::OnHScroll(code, position, scrollBar);
}
