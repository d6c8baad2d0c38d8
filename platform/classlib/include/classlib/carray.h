// Growable arrays in the class library's shape. Indexes are INT_PTR; an index outside the
// array is a broken contract and ends the process instead of touching foreign memory.
#pragma once

#include "classlib/cobject.h"
#include "classlib/cstring.h"

#include <utility>
#include <vector>

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are value-initialised (zero for scalars). The growth step is accepted for
    // compatibility; the storage grows geometrically either way.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        ZCL_EXPECTS(newSize >= 0);
        m_items.resize(static_cast<std::size_t>(newSize));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_items[checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_items[checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_items[checked(index)] = element; }
    TYPE& ElementAt(INT_PTR index) { return m_items[checked(index)]; }
    const TYPE& ElementAt(INT_PTR index) const { return m_items[checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return GetAt(index); }
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }

    void SetAtGrow(INT_PTR index, ARG_TYPE element)
    {
        ZCL_EXPECTS(index >= 0);
        if (index >= GetSize()) {
            TYPE copy(element);  // `element` may live in the storage that grows
            m_items.resize(static_cast<std::size_t>(index) + 1);
            m_items[static_cast<std::size_t>(index)] = std::move(copy);
        } else {
            m_items[static_cast<std::size_t>(index)] = element;
        }
    }
    INT_PTR Add(ARG_TYPE element)
    {
        m_items.push_back(TYPE(element));
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other)
    {
        const INT_PTR first = GetSize();
        if (&other == this) {
            const std::vector<TYPE> copy(m_items);
            m_items.insert(m_items.end(), copy.begin(), copy.end());
        } else {
            m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        }
        return first;
    }
    void Copy(const CArray& other)
    {
        if (&other != this)
            m_items = other.m_items;
    }
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1)
    {
        ZCL_EXPECTS(index >= 0 && count >= 0);
        TYPE copy(element);
        if (index > GetSize())
            m_items.resize(static_cast<std::size_t>(index));
        m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), copy);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        ZCL_EXPECTS(index >= 0 && count >= 0 && index + count <= GetSize());
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

private:
    std::size_t checked(INT_PTR index) const
    {
        ZCL_EXPECTS(index >= 0 && index < GetSize());
        return static_cast<std::size_t>(index);
    }

    std::vector<TYPE> m_items;
};

// The named instantiations of the class library.
class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CStringArray : public CArray<CString, LPCTSTR> {
public:
    using CArray::Add;
    INT_PTR Add(const CString& text) { return CArray::Add(text.GetString()); }
};
