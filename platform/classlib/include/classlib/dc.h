// Device contexts: CDC over an HDC, CPaintDC for WM_PAINT, CClientDC for a window's client
// area, and CRecordingDC, which draws nothing and keeps every call as data for tests.
//
// Drawing members are virtual so that the recording context can stand in for a real one;
// the results follow the platform's functions (BOOL, previous colour, extent).
#pragma once

#include "classlib/cobject.h"
#include "classlib/cstring.h"

#include "platform/dialog.h"

#include <string>
#include <vector>

class CWnd;

class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;

    HDC m_hDC = nullptr;
    // The context that answers questions (text extents, metrics); the same as m_hDC here.
    HDC m_hAttribDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();

    virtual COLORREF SetTextColor(COLORREF colour);
    virtual COLORREF GetTextColor() const;
    virtual COLORREF SetBkColor(COLORREF colour);
    virtual COLORREF GetBkColor() const;
    virtual int SetBkMode(int mode);
    virtual HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }

    virtual BOOL TextOut(int x, int y, LPCTSTR text, int length);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    virtual int DrawText(LPCTSTR text, int length, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    virtual SIZE GetTextExtent(LPCTSTR text, int length) const;
    SIZE GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    virtual BOOL GetTextMetrics(TEXTMETRICA* metrics) const;

    virtual void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    virtual int FillRect(LPCRECT rect, HBRUSH brush);
    virtual BOOL Rectangle(int left, int top, int right, int bottom);
    virtual POINT MoveTo(int x, int y);
    virtual BOOL LineTo(int x, int y);
    virtual BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    virtual BOOL DrawIcon(int x, int y, HICON icon);
    virtual BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);

    int SaveDC();
    BOOL RestoreDC(int saved);
    int GetDeviceCaps(int index) const;
    int IntersectClipRect(int left, int top, int right, int bottom);
    int GetClipBox(LPRECT rect) const;
};

// BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};

// GetDC on construction, ReleaseDC on destruction.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// Records what is drawn, in order. Text extents come from a real context on the dialog font
// (or from `fixedCharWidth` x `fixedCharHeight` per character when those are set), so layout
// code that measures text behaves as it would on the screen.
class CRecordingDC : public CDC {
public:
    enum class Kind { TextColour, BkColour, BkMode, Text, Fill, Rectangle, Line, Edge, Icon, Blit, Select };
    struct Call {
        Kind kind;
        std::string text;  // Text: the run
        int x = 0;         // Text, Line (end point), Rectangle/Fill: left
        int y = 0;
        RECT rect{};       // Fill, Rectangle, Edge: the rectangle
        COLORREF colour = 0;  // TextColour, BkColour, Fill: the colour; Text: text colour in force
        int value = 0;     // BkMode: the mode
    };

    CRecordingDC();
    ~CRecordingDC() override;

    std::vector<Call> calls;
    int fixedCharWidth = 0;
    int fixedCharHeight = 0;

    // Only the calls of one kind, in order.
    std::vector<Call> callsOf(Kind kind) const;
    void clear() { calls.clear(); }

    // The convenience overloads of CDC stay visible beside the overrides.
    using CDC::DrawText;
    using CDC::FillSolidRect;
    using CDC::GetTextExtent;
    using CDC::TextOut;

    COLORREF SetTextColor(COLORREF colour) override;
    COLORREF GetTextColor() const override { return m_textColour; }
    COLORREF SetBkColor(COLORREF colour) override;
    COLORREF GetBkColor() const override { return m_bkColour; }
    int SetBkMode(int mode) override;
    HGDIOBJ SelectObject(HGDIOBJ object) override;
    BOOL TextOut(int x, int y, LPCTSTR text, int length) override;
    int DrawText(LPCTSTR text, int length, LPRECT rect, UINT format) override;
    SIZE GetTextExtent(LPCTSTR text, int length) const override;
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const override;
    void FillSolidRect(LPCRECT rect, COLORREF colour) override;
    int FillRect(LPCRECT rect, HBRUSH brush) override;
    BOOL Rectangle(int left, int top, int right, int bottom) override;
    POINT MoveTo(int x, int y) override;
    BOOL LineTo(int x, int y) override;
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) override;
    BOOL DrawIcon(int x, int y, HICON icon) override;
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) override;

private:
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_bkColour = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    POINT m_position{0, 0};
    HDC m_measure = nullptr;  // a memory context with the dialog font, for extents
};
