// Safe arrays: the descriptor with its element kind in the four bytes before it, the data in
// a block of its own. Only plain values are stored, so copying is a memcpy and destroying
// frees two blocks.
#include "platform/automation.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_OWNED_ELEMENTS = 0x0100 | 0x0200 | 0x0400 | 0x0800 | 0x0020;  // BSTR, objects, VARIANT, records
constexpr std::size_t kHeader = 16;  // room in front of the descriptor; its last four bytes hold the VARTYPE

ULONG elementSize(VARTYPE type)
{
    switch (type) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    default: return 0;
    }
}

std::size_t descriptorSize(USHORT dimensions)
{
    return sizeof(SAFEARRAY) + (dimensions - 1) * sizeof(SAFEARRAYBOUND);
}

// Elements in all dimensions, or false when the byte size would not fit.
bool byteSize(const SAFEARRAY& array, std::size_t& bytes)
{
    std::size_t count = 1;
    for (USHORT i = 0; i < array.cDims; ++i) {
        const ULONG n = array.rgsabound[i].cElements;
        if (n && count > std::numeric_limits<std::size_t>::max() / n)
            return false;
        count *= n;
    }
    if (array.cbElements && count > std::numeric_limits<std::size_t>::max() / array.cbElements)
        return false;
    bytes = count * array.cbElements;
    return true;
}

// A descriptor of `dimensions` with room for the element kind, bounds unset, no data.
SAFEARRAY* allocateDescriptor(USHORT dimensions, VARTYPE type)
{
    auto* block = static_cast<unsigned char*>(std::calloc(1, kHeader + descriptorSize(dimensions)));
    if (!block)
        return nullptr;
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kHeader);
    array->cDims = dimensions;
    if (type != VT_EMPTY) {
        array->fFeatures = FADF_HAVEVARTYPE;
        const DWORD kind = type;
        std::memcpy(block + kHeader - sizeof kind, &kind, sizeof kind);
    }
    return array;
}

void freeDescriptor(SAFEARRAY* array)
{
    std::free(reinterpret_cast<unsigned char*>(array) - kHeader);
}

bool isOurs(const SAFEARRAY* array)
{
    return !(array->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED));
}

VARTYPE storedKind(const SAFEARRAY* array)
{
    if (!(array->fFeatures & FADF_HAVEVARTYPE))
        return VT_EMPTY;
    DWORD kind = 0;
    std::memcpy(&kind, reinterpret_cast<const unsigned char*>(array) - sizeof kind, sizeof kind);
    return static_cast<VARTYPE>(kind);
}

}  // namespace

extern "C" {

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count)
{
    const ULONG size = elementSize(type);
    if (!size)
        return nullptr;
    SAFEARRAY* array = allocateDescriptor(1, type);
    if (!array)
        return nullptr;
    array->fFeatures |= FADF_FIXEDSIZE;
    array->cbElements = size;
    array->rgsabound[0] = {count, lowerBound};
    // Never a null data pointer, so an empty array reads as zero bytes at a valid address.
    array->pvData = std::calloc(count ? count : 1, size);
    if (!array->pvData) {
        freeDescriptor(array);
        return nullptr;
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    // A host's own array on its stack or inside a structure is not ours to free.
    if (!isOurs(array))
        return S_OK;
    std::free(array->pvData);
    freeDescriptor(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!array)
        return S_OK;
    std::size_t bytes = 0;
    if (!array->cDims || (array->fFeatures & FADF_OWNED_ELEMENTS) || !byteSize(*array, bytes) ||
        (bytes && !array->pvData))
        return E_INVALIDARG;
    SAFEARRAY* made = allocateDescriptor(array->cDims, storedKind(array));
    if (!made)
        return E_OUTOFMEMORY;
    made->fFeatures |= array->fFeatures & FADF_FIXEDSIZE;
    made->cbElements = array->cbElements;
    std::memcpy(made->rgsabound, array->rgsabound, array->cDims * sizeof(SAFEARRAYBOUND));
    made->pvData = std::malloc(bytes ? bytes : 1);
    if (!made->pvData) {
        freeDescriptor(made);
        return E_OUTOFMEMORY;
    }
    if (bytes)
        std::memcpy(made->pvData, array->pvData, bytes);
    *copy = made;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == std::numeric_limits<ULONG>::max())
        return E_UNEXPECTED;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (!array->cLocks)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!data)
        return E_INVALIDARG;
    *data = nullptr;
    if (const HRESULT hr = SafeArrayLock(array); FAILED(hr))
        return hr;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    return SafeArrayUnlock(array);
}

// Dimension 1 is the leftmost, which the descriptor keeps last.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dimension].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dimension];
    *bound = static_cast<LONG>(static_cast<LONGLONG>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array ? array->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type)
{
    if (!array || !type)
        return E_INVALIDARG;
    *type = storedKind(array);
    return *type == VT_EMPTY ? E_INVALIDARG : S_OK;
}

}  // extern "C"
