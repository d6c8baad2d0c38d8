/* query_instrument.c: asks the instrument on the stored port who it is, from C, through the
 * object "V24Auto.Auto" of zendrik.so.
 *
 *   query_instrument [COMMAND]      (default *IDN?)
 *
 * Build against an installed Zendrik with the CMakeLists.txt beside this file, or with
 *   cc query_instrument.c $(pkg-config --cflags --libs zendrik-automation)
 * Register zendrik.so once (zendrik-regsvr) and map the port that the profile names (a fresh
 * profile opens COM2: zendrik-ports map COM2 DEVICE). Exit status 0 when an answer came. */
#define _POSIX_C_SOURCE 200809L /* nanosleep under -std=c11 */

#include <zendrik/automation.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

/* Why the last call failed, in the platform's words. */
static const char* why(void)
{
    static char detail[512];
    if (zendrik_last_error_detail(detail, sizeof detail) == 0)
        zendrik_error_text(GetLastError(), detail, sizeof detail);
    return detail;
}

/* ASCII text to UTF-16 in `out` (at most capacity - 1 units and a terminating zero). */
static void widen(const char* text, OLECHAR* out, size_t capacity)
{
    size_t i = 0;
    for (; text[i] && i + 1 < capacity; ++i)
        out[i] = (unsigned char)text[i];
    out[i] = 0;
}

/* Calls member `name` with at most one text argument; `result` may be null. */
static HRESULT call(IDispatch* object, const char* name, WORD flags, const char* text, VARIANT* result)
{
    OLECHAR wide[64];
    widen(name, wide, sizeof wide / sizeof wide[0]);
    LPOLESTR names[1] = {wide};
    const IID null = ZENDRIK_IID_NULL;
    DISPID id = 0;
    HRESULT hr = object->lpVtbl->GetIDsOfNames(object, &null, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;

    VARIANT argument;
    VariantInit(&argument);
    DISPPARAMS params = {NULL, NULL, 0, 0};
    if (text) {
        OLECHAR value[256];
        widen(text, value, sizeof value / sizeof value[0]);
        argument.vt = VT_BSTR;
        argument.u.bstrVal = SysAllocString(value);
        if (!argument.u.bstrVal)
            return E_OUTOFMEMORY;
        params.rgvarg = &argument;
        params.cArgs = 1;
    }
    hr = object->lpVtbl->Invoke(object, id, &null, LOCALE_USER_DEFAULT, flags, &params, result, NULL, NULL);
    VariantClear(&argument);
    return hr;
}

/* A Boolean result of a member without arguments; false when the call fails. */
static int ask(IDispatch* object, const char* name)
{
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = call(object, name, DISPATCH_METHOD, NULL, &result);
    const int yes = SUCCEEDED(hr) && result.vt == VT_BOOL && result.u.boolVal != VARIANT_FALSE;
    VariantClear(&result);
    return yes;
}

/* Appends the ReceiveBuffer property (ASCII part) to `answer`. */
static void appendReceived(IDispatch* object, char* answer, size_t capacity)
{
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(call(object, "ReceiveBuffer", DISPATCH_PROPERTYGET, NULL, &value)) && value.vt == VT_BSTR) {
        size_t used = strlen(answer);
        const UINT length = SysStringLen(value.u.bstrVal);
        for (UINT i = 0; i < length && used + 1 < capacity; ++i)
            answer[used++] = value.u.bstrVal[i] < 128 ? (char)value.u.bstrVal[i] : '?';
        answer[used] = '\0';
    }
    VariantClear(&value);
}

int main(int argc, char** argv)
{
    const char* command = argc > 1 ? argv[1] : "*IDN?";
    OLECHAR progId[] = {'V', '2', '4', 'A', 'u', 't', 'o', '.', 'A', 'u', 't', 'o', 0};
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) {
        fprintf(stderr, "query_instrument: V24Auto.Auto is not registered (0x%08X); run zendrik-regsvr\n",
                (unsigned)hr);
        return 1;
    }
    const IID iid = ZENDRIK_IID_IDISPATCH;
    IDispatch* port = NULL;
    hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &iid, (void**)&port);
    if (FAILED(hr)) {
        fprintf(stderr, "query_instrument: cannot create V24Auto.Auto (0x%08X): %s\n", (unsigned)hr, why());
        return 1;
    }

    int status = 1;
    if (!ask(port, "OpenPort")) {
        fprintf(stderr, "query_instrument: the stored port does not open: %s\n", why());
    } else {
        printf("opened    the stored port\n");
        call(port, "SendStrCrLf", DISPATCH_METHOD, command, NULL);
        printf("sent      %s\n", command);
        char answer[1024] = "";
        const struct timespec pause = {0, 10 * 1000 * 1000};
        for (int i = 0; i < 500 && !strchr(answer, '\n'); ++i) {  /* five seconds at most */
            call(port, "ControlToWindows", DISPATCH_METHOD, NULL, NULL);
            if (ask(port, "IsStringAvailable"))
                appendReceived(port, answer, sizeof answer);
            else
                nanosleep(&pause, NULL);
        }
        answer[strcspn(answer, "\r\n")] = '\0';
        if (answer[0]) {
            printf("received  %s\n", answer);
            status = 0;
        } else {
            fprintf(stderr, "query_instrument: no answer\n");
        }
        call(port, "ClosePort", DISPATCH_METHOD, NULL, NULL);
        printf("closed\n");
    }
    port->lpVtbl->Release(port);
    return status;
}
