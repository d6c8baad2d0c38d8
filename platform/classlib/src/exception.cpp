#include "classlib/exception.h"

#include "classlib/cwinapp.h"
#include "classlib/resources.h"

IMPLEMENT_DYNAMIC(CException, CObject)

BOOL CException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext)
{
    if (helpContext)
        *helpContext = 0;
    if (error && maxError > 0)
        error[0] = '\0';
    return FALSE;
}

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

int CException::ReportError(UINT type, UINT messageId)
{
    char text[512];
    if (GetErrorMessage(text, sizeof text))
        return AfxMessageBox(text, type);
    if (const std::string* own = messageId ? zendrik::classlib::moduleResources().findString(messageId) : nullptr)
        return AfxMessageBox(own->c_str(), type);
    return AfxMessageBox("No error message is available.", type);
}
