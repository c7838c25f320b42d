// DirectShow values and structures: reference times, filter and pin states, media types,
// allocator and sample properties, setup descriptions, the result codes and the identifiers of
// the media types used by the program. Layouts are the 64-bit ones of the published
// declarations (pointers are 8 bytes, WCHAR is a UTF-16 unit); the static_asserts below check
// our own sizeof/offsetof so that a field that moves is noticed.
#pragma once

#include <cstddef>

#include "platform/com/Com.h"
#include "platform/win32/Win32Types.h"

// Stream and sample times in units of 100 ns.
using REFERENCE_TIME = LONGLONG;
constexpr REFERENCE_TIME MAX_TIME = 0x7FFFFFFFFFFFFFFFLL;

enum FILTER_STATE : INT { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION : INT { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// A media type: the major type, subtype and format of a stream, with an optional format block
// (cbFormat bytes at pbFormat, task memory) and an optional counted object.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;
};
static_assert(offsetof(AM_MEDIA_TYPE, bFixedSizeSamples) == 32);
static_assert(offsetof(AM_MEDIA_TYPE, lSampleSize) == 40);
static_assert(offsetof(AM_MEDIA_TYPE, formattype) == 44);
static_assert(offsetof(AM_MEDIA_TYPE, pUnk) == 64);
static_assert(offsetof(AM_MEDIA_TYPE, cbFormat) == 72);
static_assert(offsetof(AM_MEDIA_TYPE, pbFormat) == 80);
static_assert(sizeof(AM_MEDIA_TYPE) == 88);

struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};
static_assert(sizeof(ALLOCATOR_PROPERTIES) == 16);

struct IBaseFilter;
struct IFilterGraph;

// Name fields of PIN_INFO and FILTER_INFO hold up to 127 characters and a terminator.
constexpr int MAX_PIN_NAME = 128;
constexpr int MAX_FILTER_NAME = 128;

struct PIN_INFO {
    IBaseFilter* pFilter;  // counted: the caller releases it
    PIN_DIRECTION dir;
    WCHAR achName[MAX_PIN_NAME];
};
static_assert(offsetof(PIN_INFO, dir) == 8);
static_assert(offsetof(PIN_INFO, achName) == 12);
static_assert(sizeof(PIN_INFO) == 272);

struct FILTER_INFO {
    WCHAR achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph;  // counted when not null: the caller releases it
};
static_assert(offsetof(FILTER_INFO, pGraph) == 256);
static_assert(sizeof(FILTER_INFO) == 264);

// A quality message of IQualityControl::Notify.
enum QualityMessageType : INT { Famine = 0, Flood = 1 };
struct Quality {
    QualityMessageType Type;
    LONG Proportion;
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};
static_assert(sizeof(Quality) == 24);

// The properties of a sample as IMediaSample2 reads and writes them; cbData is the number of
// leading bytes of the structure that a call covers.
struct AM_SAMPLE2_PROPERTIES {
    DWORD cbData;
    DWORD dwTypeSpecificFlags;
    DWORD dwSampleFlags;
    LONG lActual;
    REFERENCE_TIME tStart;
    REFERENCE_TIME tStop;
    DWORD dwStreamId;
    AM_MEDIA_TYPE* pMediaType;
    BYTE* pbBuffer;
    LONG cbBuffer;
};
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, dwSampleFlags) == 8);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, lActual) == 12);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, tStart) == 16);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, tStop) == 24);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId) == 32);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, pMediaType) == 40);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer) == 48);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, cbBuffer) == 56);
static_assert(sizeof(AM_SAMPLE2_PROPERTIES) == 64);

// Sample flags of AM_SAMPLE2_PROPERTIES::dwSampleFlags.
constexpr DWORD AM_SAMPLE_SPLICEPOINT = 0x01;
constexpr DWORD AM_SAMPLE_PREROLL = 0x02;
constexpr DWORD AM_SAMPLE_DATADISCONTINUITY = 0x04;
constexpr DWORD AM_SAMPLE_TYPECHANGED = 0x08;
constexpr DWORD AM_SAMPLE_TIMEVALID = 0x10;
constexpr DWORD AM_SAMPLE_TIMEDISCONTINUITY = 0x40;
constexpr DWORD AM_SAMPLE_FLUSH_ON_PAUSE = 0x80;
constexpr DWORD AM_SAMPLE_STOPVALID = 0x100;
constexpr DWORD AM_SAMPLE_ENDOFSTREAM = 0x200;
// Stream identifiers of dwStreamId.
constexpr DWORD AM_STREAM_MEDIA = 0;
constexpr DWORD AM_STREAM_CONTROL = 1;

// Flags of IMemAllocator::GetBuffer.
constexpr DWORD AM_GBF_PREVFRAMESKIPPED = 1;
constexpr DWORD AM_GBF_NOTASYNCPOINT = 2;
constexpr DWORD AM_GBF_NOWAIT = 4;

// Filter descriptions handed to IFilterMapper by IAMovieSetup::Register.
struct AMOVIESETUP_MEDIATYPE {
    const CLSID* clsMajorType;
    const CLSID* clsMinorType;
};
static_assert(sizeof(AMOVIESETUP_MEDIATYPE) == 16);

struct AMOVIESETUP_PIN {
    LPWSTR strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const WCHAR* strConnectsToPin;
    UINT nMediaTypes;
    const AMOVIESETUP_MEDIATYPE* lpMediaType;
};
static_assert(offsetof(AMOVIESETUP_PIN, clsConnectsToFilter) == 24);
static_assert(offsetof(AMOVIESETUP_PIN, nMediaTypes) == 40);
static_assert(offsetof(AMOVIESETUP_PIN, lpMediaType) == 48);
static_assert(sizeof(AMOVIESETUP_PIN) == 56);

struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};
static_assert(offsetof(AMOVIESETUP_FILTER, dwMerit) == 16);
static_assert(offsetof(AMOVIESETUP_FILTER, lpPin) == 24);
static_assert(sizeof(AMOVIESETUP_FILTER) == 32);

// Result codes (published values).
constexpr HRESULT VFW_S_NO_MORE_ITEMS = MakeHresult(0x00040103u);
constexpr HRESULT VFW_S_NO_STOP_TIME = MakeHresult(0x00040270u);
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeHresult(0x80040200u);
constexpr HRESULT VFW_E_ENUM_OUT_OF_SYNC = MakeHresult(0x80040203u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeHresult(0x80040204u);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeHresult(0x80040207u);
constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeHresult(0x80040208u);
constexpr HRESULT VFW_E_NOT_CONNECTED = MakeHresult(0x80040209u);
constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MakeHresult(0x8004020Du);
constexpr HRESULT VFW_E_BADALIGN = MakeHresult(0x8004020Eu);
constexpr HRESULT VFW_E_ALREADY_COMMITTED = MakeHresult(0x8004020Fu);
constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = MakeHresult(0x80040210u);
constexpr HRESULT VFW_E_NOT_COMMITTED = MakeHresult(0x80040211u);
constexpr HRESULT VFW_E_SIZENOTSET = MakeHresult(0x80040212u);
constexpr HRESULT VFW_E_NO_CLOCK = MakeHresult(0x80040213u);
constexpr HRESULT VFW_E_NOT_FOUND = MakeHresult(0x80040216u);
constexpr HRESULT VFW_E_NOT_STOPPED = MakeHresult(0x80040224u);
constexpr HRESULT VFW_E_WRONG_STATE = MakeHresult(0x80040227u);
constexpr HRESULT VFW_E_START_TIME_AFTER_END = MakeHresult(0x80040228u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeHresult(0x8004022Au);
constexpr HRESULT VFW_E_TIMEOUT = MakeHresult(0x8004022Eu);
constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MakeHresult(0x80040249u);
constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = MakeHresult(0x80040251u);
constexpr HRESULT VFW_E_NO_TRANSPORT = MakeHresult(0x80040266u);

// The null identifier (a media type's "any" major type, subtype or format).
extern const GUID GUID_NULL;

// Media types and formats.
extern const GUID MEDIATYPE_Stream;
extern const GUID MEDIASUBTYPE_Avi;
extern const GUID MEDIASUBTYPE_QTMovie;
extern const GUID MEDIASUBTYPE_MPEG1System;
extern const GUID FORMAT_None;

// The filter mapper of IAMovieSetup::Register (no class of the table provides it).
extern const CLSID CLSID_FilterMapper;
