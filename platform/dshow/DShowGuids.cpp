// The published identifiers of the DirectShow interfaces, classes and media types.
#include "platform/dshow/DShow.h"

namespace {
// The family {56a868xx-0ad4-11ce-b03a-0020af0ba770} of the core filter interfaces.
constexpr GUID CoreFilterIid(DWORD data1) {
    // The caller passes the whole first field, not just the two digits that vary:
    // CoreFilterIid(0x56A86891) yields {56a86891-0ad4-11ce-b03a-0020af0ba770}. Nothing checks the
    // upper digits, so a mistyped prefix still compiles and simply names a different interface.
    return GUID{data1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
}
// The family {e436ebxx-524f-11ce-9f53-0020af0ba770} of classes and media types.
constexpr GUID QuartzGuid(DWORD data1) {
    // The last six bytes equal those of CoreFilterIid; the groups 524F and 9F53 keep the two
    // families apart, so the helpers are not interchangeable.
    return GUID{data1, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
}
}  // namespace

// A namespace-scope const has internal linkage by default. The extern declarations reached through
// DShow.h make these definitions visible to other files, so a new identifier needs its declaration
// there as well.
const GUID GUID_NULL = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};

const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The helper is constexpr and its argument a constant, which lets the value be fixed before
// dynamic initialization starts.
const IID IID_IPin = CoreFilterIid(0x56A86891);
const IID IID_IEnumPins = CoreFilterIid(0x56A86892);
const IID IID_IEnumFilters = CoreFilterIid(0x56A86893);
const IID IID_IBaseFilter = CoreFilterIid(0x56A86895);
const IID IID_IReferenceClock = CoreFilterIid(0x56A86897);
const IID IID_IMediaFilter = CoreFilterIid(0x56A86899);
const IID IID_IMediaSample = CoreFilterIid(0x56A8689A);
const IID IID_IMemAllocator = CoreFilterIid(0x56A8689C);
const IID IID_IFilterGraph = CoreFilterIid(0x56A8689F);
const IID IID_IMediaEventSink = CoreFilterIid(0x56A868A2);
const IID IID_IFilterMapper = CoreFilterIid(0x56A868A3);
const IID IID_IQualityControl = CoreFilterIid(0x56A868A5);
const IID IID_IAsyncReader = CoreFilterIid(0x56A868AA);
const IID IID_IEnumMediaTypes = {0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
const IID IID_IMediaSample2 = {0x36B73884, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
const IID IID_IAMovieSetup = {0xA3D8CEC0, 0x7E5A, 0x11CF, {0xBB, 0xC5, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x20}};
const IID IID_IMemAllocatorCallbackTemp = {
    0x379A0CF0, 0xC1DE, 0x11D2, {0xAB, 0xF5, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};
// Differs from the identifier above in the first field alone.
const IID IID_IMemAllocatorNotifyCallbackTemp = {
    0x92980B30, 0xC1DE, 0x11D2, {0xAB, 0xF5, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};

const GUID MEDIATYPE_Stream = QuartzGuid(0xE436EB83);
const GUID MEDIASUBTYPE_MPEG1System = QuartzGuid(0xE436EB84);
const GUID MEDIASUBTYPE_Avi = QuartzGuid(0xE436EB88);
const GUID MEDIASUBTYPE_QTMovie = QuartzGuid(0xE436EB89);
const GUID FORMAT_None = {0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

const CLSID CLSID_FilterMapper = QuartzGuid(0xE436EBB2);
