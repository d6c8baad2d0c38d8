// The traffic monitor's byte handling: any sequence of bytes, hex mode switches and colour
// control characters keeps the view's buffer within bounds and every line NUL-terminated,
// and the lines draw on a recording device context.
#include "fuzz_input.h"
#include "monitor_view.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    CMonitorView view;
    const int controls = input.take<std::uint8_t>() % 4;
    for (int i = 0; i < controls; ++i) {
        view.m_controlChars.Add(input.take<BYTE>());
        view.m_controlColours.Add(input.take<COLORREF>());
    }
    view.m_hexMode = input.take<BYTE>() & 1;
    const int firstColumn = input.take<std::int8_t>();
    while (!input.empty()) {
        const BYTE ch = input.take<BYTE>();
        if (ch == 0)
            view.m_hexMode = !view.m_hexMode;  // 0 is never inserted; use it to switch modes
        else
            view.InsertChar(ch);
        if (view.m_currentLine < 0 || view.m_currentLine >= kMonitorLines || view.m_column < 0
            || view.m_column >= kMonitorColumns)
            std::abort();
    }
    view.m_firstColumn = firstColumn;
    CRecordingDC dc;
    for (int line = 0; line < kMonitorLines; ++line) {
        if (!std::memchr(view.m_lineText[line], '\0', kMonitorColumns))
            std::abort();
        view.DrawLine(&dc, CString(view.m_lineText[line]), line, line);
    }
    return 0;
}
