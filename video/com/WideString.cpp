/*
 * Copies, compares, measures and duplicates zero-terminated UTF-16 strings; a null source reads as
 * empty except when duplicating, where it is an error.
 */
#include "video/com/WideString.h"

#include <cstring>

#include "platform/com/Com.h"

WCHAR* CopyWideStringBounded(WCHAR* destination, const WCHAR* source, std::size_t n) {
    if (n == 0 || destination == nullptr) return destination;
    std::size_t i = 0;
    if (source != nullptr) {
        // The + 1 reserves room for the terminator: with n = 4, "abcdef" gives "abc" and the 0
        // goes to index 3.
        for (; i + 1 < n && source[i] != 0; ++i) destination[i] = source[i];
    }
    destination[i] = 0;
    return destination;
}

int CompareWideStrings(const WCHAR* a, const WCHAR* b) {
    static const WCHAR empty[1] = {0};
    if (a == nullptr) a = empty;
    if (b == nullptr) b = empty;
    for (;; ++a, ++b) {
        const int difference = static_cast<int>(static_cast<std::uint16_t>(*a)) - static_cast<std::uint16_t>(*b);
        // With no difference, a 0 in a is also a 0 in b, so neither string is read past its end.
        if (difference != 0 || *a == 0) return difference;
    }
}

std::size_t WideStringLength(const WCHAR* s) {
    if (s == nullptr) return 0;
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

HRESULT DuplicateWideStringCoTask(const WCHAR* source, WCHAR** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    if (source == nullptr) return E_POINTER;
    const std::size_t bytes = (WideStringLength(source) + 1) * sizeof(WCHAR);
    auto* block = static_cast<WCHAR*>(CoTaskMemAlloc(bytes));
    if (block == nullptr) return E_OUTOFMEMORY;
    std::memcpy(block, source, bytes);
    *copy = block;
    return S_OK;
}
