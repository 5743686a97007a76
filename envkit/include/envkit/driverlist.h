// The render-driver list: numbered machine-wide keys "...\RGXLib_0", "_1", ... each mapping the
// title a driver is chosen by ("OpenGL") to its library's file name ("gldriver.dll"). The list
// ends at the first number whose key or either value cannot be read; an entry with two empty
// values still counts. While a menu base is set the presentation player's key holds the list.
//
// A driver is loaded only from the install folder's bin: the file handed out is the bare file
// name of the stored value, whatever folder the value names.
//
// One iteration position per process, shared by all callers (a find or an add moves it). Every
// function returns 1 for success and 0 for failure; title and file buffers hold RU_MAX_PATH + 1.
#pragma once

#define RS_RGX_KEY "SOFTWARE\\talvo3d\\TALVO\\RGXLib"
#define RS_RGX_MENU_KEY "SOFTWARE\\talvo3d\\lumbrixview\\RGXLib"

int RSGetFirstRGXEntry(char* title, char* file);
int RSGetNextRGXEntry(char* title, char* file);
int RSNullifyCurrentRGXEntry();                         // empties both values of the current entry
int RSAddRGXEntry(const char* title, const char* file);  // appends after the last entry
// The first entry of exactly that title; while the machine-wide settings cannot be read, the stock
// entry of that title.
int RSFindRGXEntry(const char* title, char* file);
int RSSetStockRGXEntries();                             // adds "OpenGL" and "DirectX" where missing
