// CRmBitmap: the bitmap loader a render driver keeps for its life. It reads BMP files into square
// texture images, cuts sky-box faces from a panorama and carries the driver's error and comment.
//
// A decoded picture passes between the stages as three C-heap blocks: an info header copy
// (BITMAPINFOHEADER, possibly followed by its bit-field masks), a colour table of RGBQUAD entries
// in the file's order or null, and the pixel rows, bottom row first, each biSizeImage / biHeight
// bytes long.
#pragma once

#include "corekit/errorslot.h"
#include "picturekit/imagebase.h"

enum { RB_COMMENT_SIZE = 264 };

class CRmBitmap : public CPicturekit {
 public:
  CRmBitmap() {}
  ~CRmBitmap() {}

  int RBInitialise(void* window, int colourBits, int resolution);
  int RBSetResolution(int resolution);
  int RBGetResolution(int* out) const;
  int RBSetError(int error);
  int RBGetError(int* out) const;  // 0 while the error id is 5 (none)
  int RBSetComment(const char* text);
  int RBGetComment(char* out) const;  // 0 while the comment is empty; out holds RB_COMMENT_SIZE bytes
  int RBResetLoad();

  // Preparation stages.
  int RBPrepareFormat(BITMAPINFOHEADER* header, RGBQUAD** palette, uint8_t** pixels);
  int RBConvertTo32(BITMAPINFOHEADER* header, RGBQUAD** palette, uint8_t** pixels);
  static int RBGetTextureSide(int* out, int resolution, int width, int height);
  int RBResample(int width, int height, const BITMAPINFOHEADER* header, const RGBQUAD* palette,
                 const uint8_t* pixels, BITMAPINFOHEADER** headerOut, RGBQUAD** paletteOut,
                 uint8_t** pixelsOut);
  int RBFillImage(D3DRMIMAGE* image, BITMAPINFOHEADER* header, RGBQUAD* palette, uint8_t* pixels);

  // BMP files.
  int RBLoadBMPIntoDX(D3DRMIMAGE* image, const char* file);
  int RBReadBMPFile(const char* file, BITMAPINFOHEADER** header, RGBQUAD** palette,
                    uint8_t** pixels);
  int RBExpandMonochrome(BITMAPINFOHEADER* header, RGBQUAD** palette, uint8_t** pixels);
  int RBCreatePaletteFromBMP(const char* file, RGBQUAD** palette, int* n);

  // Sky-box face 0 to 3 (sides), 4 (top) or 5 (bottom) of a panorama, at the loader's resolution.
  int RBMkSkyBoxFace(const D3DRMIMAGE* panorama, int face, int tilesAcross, int tilesDown,
                     D3DRMIMAGE* faceImage);

  // Snapshots (capture.cpp); none of them uses or changes the loading state.
  // A width x height device bitmap of the source's sourceWidth x sourceHeight area, stretched
  // with halftone where the source can, else copied.
  int RBGetBitmapFromDC(HDC source, int sourceWidth, int sourceHeight, HBITMAP* out, int width,
                        int height) const;
  // The display's width x height area from its top-left corner.
  int RBGetBitmapFromWindow(HWND window, int unused1, int unused2, HBITMAP* out, int width,
                            int height) const;
  int RBWindow2BMPFile(HWND window, const char* file);
  int RBBitmap2BMPFile(HBITMAP bitmap, const char* file);

 private:
  // Steps 3 to 6 of a load, on a decoded picture whose blocks stay with the caller.
  int LoadDecoded(D3DRMIMAGE* image, BITMAPINFOHEADER* header, RGBQUAD** palette,
                  uint8_t** pixels);

  void* window = nullptr;
  int textureSide = 128;
  int resolution = 0;
  int colourBits = 0;
  corekit::ErrorSlot slot{"", RB_COMMENT_SIZE - 1};
  D3DRMIMAGE work = {};  // depth, rgb flag, masks and palette size of the image being prepared
};
