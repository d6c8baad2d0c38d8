#include "classlib/exception.h"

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
