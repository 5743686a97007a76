// Completing an item made from a file: following a link to what it opens, and choosing an icon the
// image library can load for what the item opens.
//
// Links: a desktop entry (".desktop") becomes the program or address it opens, with its comment
// as the item's name. A symbolic link is kept as it is, for the launch to follow whenever it runs.
// Windows ".lnk" links cannot be followed here and stay as they are. Icons: pictures and icons that the image library reads are
// used as they are; everything else gets one of the system's own file-kind icons, installed in the
// install folder's "media/icons" (folder, drive, program, document, text, picture, sound, film,
// archive, web), because the desktop's icon themes are PNG and SVG files the image library does
// not read.
#pragma once

class CRItem;

// Follows the item's target [TGT] when it is a desktop entry: [TGT] becomes what the entry opens
// and [WDR] its folder, its comment [INA], and its icon [PIF] [PIX] when the icon is a file the
// image library reads. A symbolic link, dangling or not, is left as it is. 1 when there was nothing
// to follow or it was followed; 0 for an entry that cannot be followed (unreadable, not an entry)
// or a ".lnk", the item unchanged.
int RAPResolveShortcut(CRItem* item);

// Chooses [PIF] and [PIX] by the target, only while [PIF] is empty (else 0): programs and icon
// files (".exe", ".cpl", ".ico") and pictures (".bmp") show themselves; folders, drives, addresses
// and runnable programs their kind's own icon; other files the icon the desktop registers for
// their ending when the image library reads it, else the own icon of the kind that icon names;
// files with only an associated program the program icon; files of any other kind (no ending, or
// one the desktop does not know) the document icon. 0, the item without an icon, for an empty
// target or when the chosen icon file is missing.
int RAPFindIconForTarget(CRItem* item);
