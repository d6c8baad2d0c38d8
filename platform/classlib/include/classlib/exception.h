// CException: the base of the class library's exceptions. They are thrown as heap objects
// (`throw new ...`) and caught as `CException*`; the catcher reports the error and calls
// Delete(). The file exception is the only one the library throws.
#pragma once

#include "classlib/cobject.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // autoDelete FALSE marks an object that is not on the heap: Delete() leaves it alone.
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    ~CException() override = default;

    // The text an error box shows for this exception, truncated to maxError - 1 characters and
    // NUL-terminated. FALSE when there is no text (the base class has none).
    virtual BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr);
    // Shows the error text in a message box (AfxMessageBox with `type`); without a text, the
    // string `messageId` of the module, or a generic text. Returns the button chosen.
    virtual int ReportError(UINT type = 0, UINT messageId = 0);
    void Delete();

protected:
    BOOL m_bAutoDelete;
};
