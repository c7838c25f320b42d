// GDI on our own memory bitmaps: device contexts, bitmaps, solid brushes and pens, rectangles,
// lines, pixels and text. Text comes from FreeType, faces are found through fontconfig.
// Bitmaps are 32 bits per pixel (0x00RRGGBB in memory order B, G, R, X); colours handed in and
// out are COLORREF values 0x00BBGGRR as in Windows. Everything runs without a display: the
// "screen" DC of a window is a 1 x 1 32-bit surface that only serves as a template for
// compatible bitmaps and memory DCs.
#pragma once

#include <cstddef>

#include "platform/win32/Win32Types.h"

using COLORREF = DWORD;

#ifndef RGB
#define RGB(r, g, b)                                                                                \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#endif
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Font weights.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;

constexpr int LF_FACESIZE = 32;

// lfHeight: > 0 the cell height (ascent + descent) in pixels, < 0 the character (em) height,
// 0 a default size.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// ABC widths of one character: abcA pen to left ink edge, abcB ink width, abcC right ink edge
// to the next pen position.
struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

// Device contexts. GetDC(window) of a dialog of platform/dialogs draws on the dialog's client
// area (what it shows until it is painted again); for any other window (null included) it hands
// out the screen DC. ReleaseDC gives either back (a dialog then shows what was drawn).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Bitmaps (32 bits per pixel, cleared to black).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Bitmap resource id (MAKEINTRESOURCEA) of a module (platform/win32/Win32Resources.h): a new
// bitmap with the BMP file's pixels, which the caller deletes with DeleteObject. Null when the
// module has no such bitmap or its BMP file is not a 24- or 32-bit uncompressed one.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);
// The same from the bytes of a BMP file (null for anything else, never reads past size).
HBITMAP CreateBitmapFromBmpFile(const void* data, std::size_t size);

struct BITMAP {
    LONG bmType;  // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;     // 1
    WORD bmBitsPixel;  // 32
    LPVOID bmBits;     // null: the pixels are not handed out
};
// For a bitmap and size >= sizeof(BITMAP): fills *object and returns sizeof(BITMAP); 0 otherwise.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);

// Objects: brushes, pens, fonts, bitmaps. SelectObject returns the object it replaced (null
// on failure); DeleteObject fails for an object that is selected into a DC.
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int style, int width, COLORREF colour);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// Each object handle also converts to HGDIOBJ for SelectObject and DeleteObject.
inline HGDIOBJ ToGdiObject(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }
inline HGDIOBJ SelectObject(HDC dc, HBRUSH o) { return SelectObject(dc, ToGdiObject(o)); }
inline HGDIOBJ SelectObject(HDC dc, HPEN o) { return SelectObject(dc, ToGdiObject(o)); }
inline HGDIOBJ SelectObject(HDC dc, HFONT o) { return SelectObject(dc, ToGdiObject(o)); }
inline HGDIOBJ SelectObject(HDC dc, HBITMAP o) { return SelectObject(dc, ToGdiObject(o)); }
inline BOOL DeleteObject(HBRUSH o) { return DeleteObject(ToGdiObject(o)); }
inline BOOL DeleteObject(HPEN o) { return DeleteObject(ToGdiObject(o)); }
inline BOOL DeleteObject(HFONT o) { return DeleteObject(ToGdiObject(o)); }
inline BOOL DeleteObject(HBITMAP o) { return DeleteObject(ToGdiObject(o)); }
inline int GetObjectA(HBITMAP o, int size, LPVOID out) { return GetObjectA(ToGdiObject(o), size, out); }

// Drawing. Rectangles cover left .. right - 1 and top .. bottom - 1; LineTo leaves out its end
// point. Rectangle fills with the selected brush and outlines with the selected pen.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
constexpr DWORD SRCCOPY = 0x00CC0020u;

// Text. (x, y) is the top-left corner of the text cell; text is antialiased in the text colour.
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF colour);
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
