/*
 * Manages AM_MEDIA_TYPE structures, which own a format block from the COM task allocator and may
 * hold a reference in pUnk. Free functions copy and release them, and CMediaType wraps them so
 * that this happens on assignment and destruction. Its copying goes through Set, which frees the
 * old contents before it takes the new.
 */
#include "dshow/MediaType.h"

#include <cstring>

namespace {

// Overwrites the pointers without freeing them, so the type must own nothing at this point.
void ClearMediaType(AM_MEDIA_TYPE& type) {
    std::memset(&type, 0, sizeof(type));
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = 1;
}

bool SameFormat(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    return a.formattype == b.formattype && a.cbFormat == b.cbFormat &&
           (a.cbFormat == 0 || std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0);
}

}  // namespace

// Leaves both pointers null and the length zero, so a second call finds nothing to free.
void FreeMediaType(AM_MEDIA_TYPE& type) {
    if (type.cbFormat != 0 || type.pbFormat)
        CoTaskMemFree(type.pbFormat);
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
    if (!type)
        return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

// The target's old contents are overwritten, not freed. A source with a length but no block, or
// the reverse, is copied as having no format.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
    *target = *source;
    if (source->cbFormat != 0 && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            // The assignment above also copied the source's pUnk. It is dropped, as no reference
            // was taken for it, so a failed target owns nothing and CreateMediaType need only free
            // the struct.
            target->cbFormat = 0;
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->cbFormat = 0;
        target->pbFormat = nullptr;
    }
    if (target->pUnk)
        target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type)
        return nullptr;
    if (FAILED(CopyMediaType(type, source))) {
        CoTaskMemFree(type);
        return nullptr;
    }
    return type;
}

CMediaType::CMediaType() { ClearMediaType(*this); }

CMediaType::CMediaType(const GUID* majorType) {
    ClearMediaType(*this);
    majortype = *majorType;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& other) {
    // Set frees the old contents first, so the members must hold valid values before it runs.
    ClearMediaType(*this);
    Set(other);
}

CMediaType::CMediaType(const CMediaType& other) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(other)) {}

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other) {
    Set(other);
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
    Set(other);
    return *this;
}

// Sample size, the flags and pUnk do not count in the comparison.
bool CMediaType::operator==(const CMediaType& other) const {
    return majortype == other.majortype && subtype == other.subtype && SameFormat(*this, other);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& other) {
    // Freeing first would destroy the very data that is about to be copied.
    if (&other == this)
        return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &other);
    if (FAILED(hr))
        ClearMediaType(*this);
    return hr;
}

void CMediaType::InitMediaType() {
    FreeMediaType(*this);
    ClearMediaType(*this);
}

// Zero stands for samples of varying size; lSampleSize then keeps its earlier value.
void CMediaType::SetSampleSize(ULONG size) {
    if (size == 0) {
        bFixedSizeSamples = FALSE;
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = size;
    }
}

// A block of the same length is reused with its old bytes. Otherwise the new block is allocated
// before the old one is freed, so on failure the present format stays; the old bytes are not
// carried over.
BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
    if (cbFormat == length && pbFormat)
        return pbFormat;
    auto* buffer = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!buffer)
        return nullptr;
    CoTaskMemFree(pbFormat);
    pbFormat = buffer;
    cbFormat = length;
    return buffer;
}

// format must not point into this object's own block, since a change of length frees that block
// before the copy. formattype is left for the caller to set.
BOOL CMediaType::SetFormat(const BYTE* format, ULONG length) {
    if (!AllocFormatBuffer(length))
        return FALSE;
    std::memcpy(pbFormat, format, length);
    return TRUE;
}

void CMediaType::ResetFormatBuffer() {
    CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

BOOL CMediaType::IsPartiallySpecified() const {
    return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

// GUID_NULL in partial accepts anything for that field. Given only a major type of video, any
// video type matches; once a format type is given, the format block must match byte for byte too.
BOOL CMediaType::MatchesPartial(const CMediaType* partial) const {
    if (partial->majortype != GUID_NULL && partial->majortype != majortype)
        return FALSE;
    if (partial->subtype != GUID_NULL && partial->subtype != subtype)
        return FALSE;
    if (partial->formattype != GUID_NULL && !SameFormat(*this, *partial))
        return FALSE;
    return TRUE;
}
