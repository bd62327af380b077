// AM_MEDIA_TYPE with ownership of its format block and its unknown.
#pragma once

#include <dshow.h>

// Byte positions travel in sample times as bytes times UNITS.
constexpr LONGLONG UNITS = 10000000;

class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID* majorType);
    CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other);
    ~CMediaType();

    CMediaType& operator=(const AM_MEDIA_TYPE& other);
    CMediaType& operator=(const CMediaType& other);
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }

    // Deep copy; E_OUTOFMEMORY when the format block cannot be copied.
    HRESULT Set(const AM_MEDIA_TYPE& other);
    // Back to an empty type (no major type, no format).
    void InitMediaType();
    BOOL IsValid() const { return majortype != GUID_NULL; }

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* type) { majortype = *type; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* type) { formattype = *type; }
    void SetSampleSize(ULONG size);
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    BOOL SetFormat(const BYTE* format, ULONG length);
    BYTE* AllocFormatBuffer(ULONG length);
    void ResetFormatBuffer();

    // A type is partial when its major type, subtype or format type is GUID_NULL.
    BOOL IsPartiallySpecified() const;
    // Matches every field that the partial type specifies.
    BOOL MatchesPartial(const CMediaType* partial) const;
};

// Frees the format block and the unknown of a media type (not the struct).
void FreeMediaType(AM_MEDIA_TYPE& type);
// Frees a media type that was made with CoTaskMemAlloc, struct included.
void DeleteMediaType(AM_MEDIA_TYPE* type);
// A CoTaskMemAlloc copy, or null when memory runs out.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
