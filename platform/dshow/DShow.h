// DirectShow for the video classes, declared by us from the published interface contracts.
// Where to find what:
//   platform/com/Com.h              task memory (CoTaskMemAlloc/Free), CoInitialize(Ex), CoUninitialize,
//                                   CoCreateInstance over a class table (ComRegisterClass),
//                                   HRESULT_FROM_WIN32, OLE_S_FIRST, REGDB_E_CLASSNOTREG
//   platform/win32/Win32Types.h     HRESULT, GUID, IUnknown, IID_IUnknown, WCHAR (char16_t), DWORD_PTR
//   platform/dshow/DShowTypes.h     REFERENCE_TIME, FILTER_STATE, PIN_DIRECTION, AM_MEDIA_TYPE,
//                                   ALLOCATOR_PROPERTIES, PIN_INFO, FILTER_INFO, Quality,
//                                   AM_SAMPLE2_PROPERTIES and the AM_SAMPLE_ flags, AM_GBF_ flags,
//                                   AMOVIESETUP_ descriptions, the VFW_ codes, GUID_NULL, the media
//                                   type GUIDs, CLSID_FilterMapper
//   platform/dshow/DShowInterfaces.h  IPersist, IMediaFilter, IBaseFilter, IReferenceClock, IPin,
//                                   IEnumPins, IEnumMediaTypes, IQualityControl, IAMovieSetup,
//                                   IFilterGraph, IMediaEventSink, IFilterMapper, IMediaSample(2),
//                                   IMemAllocator, IMemAllocatorCallbackTemp,
//                                   IMemAllocatorNotifyCallbackTemp, IAsyncReader and their IIDs
// The identifiers are defined in DShowGuids.cpp (library platform_dshow).
#pragma once

#include "platform/com/Com.h"
#include "platform/dshow/DShowInterfaces.h"
#include "platform/dshow/DShowTypes.h"
