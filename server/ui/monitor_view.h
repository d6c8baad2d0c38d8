// CMonitorView: the traffic monitor's view, a fixed buffer of 20 lines of 80 characters with
// a colour-change cell per character, drawn in colour runs and scrolled with the view's own
// scroll bars. The buffer works without a window (tests insert and draw on a recording device
// context); painting, layout and scrolling need the view's window.
#pragma once

#include "classlib/carray.h"
#include "classlib/cstring.h"
#include "classlib/cwnd.h"
#include "classlib/dc.h"

inline constexpr int kMonitorLines = 20;
inline constexpr int kMonitorColumns = 80;  // 79 characters and the terminating NUL
// A colour cell with this value changes nothing; white can therefore not be a text colour.
inline constexpr COLORREF kMonitorNoColour = 0xFFFFFF;
inline constexpr COLORREF kMonitorBackground = 0xC0C0C0;

class CMonitorView : public CWnd {
public:
    CMonitorView();
    ~CMonitorView() override;

    // Appends one byte (never 0: it would end the line early). Always TRUE.
    BOOL InsertChar(BYTE ch);
    // Inserts each character through InsertChar; the last insertion's result.
    BOOL InsertString(CString text);
    // The byte's two hexadecimal digits, upper case, high digit first.
    CString HexText(BYTE ch);
    // Recomputes the visible lines and columns for the rectangle the view is to occupy (in
    // the parent's client coordinates), updates both scroll bars and moves the view there.
    void Layout(int left, int top, int right, int bottom);
    // Draws the visible part of buffer line `line` at screen row `row`.
    void DrawLine(CDC* dc, CString text, int row, int line);

    BYTE m_hexMode;
    int m_firstColumn;
    int m_column;
    COLORREF m_currentColour;
    // Control characters that switch the colour instead of being shown, and their colours
    // (same index). Nothing in the view fills them.
    CArray<BYTE, BYTE> m_controlChars;
    CArray<COLORREF, COLORREF> m_controlColours;
    int m_visibleLines;
    int m_firstLine;
    int m_currentLine;
    char m_lineText[kMonitorLines][kMonitorColumns];
    COLORREF m_lineColours[kMonitorLines][kMonitorColumns];

protected:
    void OnPaint();
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void startLine();
    void redraw();
};
