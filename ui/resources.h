// resources.h -- the program's resources: the menu "COMMANDS", the file
// dialogs, the one-line input dialog, the Practice dialog, the warnings
// dialog and the icon
// "IDI_TRVCONV".
#pragma once

#include "framework/resource.h"

// Menu commands.
enum : int {
    CM_ABOUT      = 1,
    CM_HELP       = 201,
    CM_FILEOPEN   = 24330,
    CM_FILESAVE   = 24333,
    CM_FILESAVEAS = 24334, // bound, but no menu item sends it
    CM_PLAY       = 24350,
    CM_STOP       = 24351,
    CM_PRACTICE   = 24360,
    CM_RECENT     = 24336,
    CM_SAVEXML    = 24337, // File > Save MusicXML...
    CM_SAVETAB    = 24338, // File > Save Tab...
    CM_SAVEPDF    = 24339, // File > Save PDF...
};

// Dialog layouts.
enum : int {
    SD_CHOOSETEXT = 32512, // file dialog "Choose Text"
    SD_SMFSAVE    = 32513, // file dialog "SMF Save format1"
    SD_INPUT      = 32514, // one-line input; no command opens it
    SD_PRACTICE   = 32515, // Options > Practice...
    SD_WARNINGS   = 32516, // a saved chart's warnings, every one
    SD_RECENT     = 32517, // File > Recent Charts...
    SD_TUNES      = 32518, // the tune to import from a file of several
    SD_XMLSAVE    = 32519, // file dialog "Save MusicXML"
    SD_TABSAVE    = 32520, // file dialog "Save Tab"
    SD_PDFSAVE    = 32521, // file dialog "Save PDF"
    SD_SAVING     = 32522, // how far a long SMF Save is, and its Cancel
};

// The warnings dialog's heading and its list, one warning a line.
enum : int { ID_W_HEAD = 4081, ID_W_LIST = 4080 };
// The recent charts' list, the last chosen first.
enum : int { ID_R_LIST = 4082 };
// The tunes of a file to import, in the file's order.
enum : int { ID_T_LIST = 4083 };
// How far a long save is, in words.
enum : int { ID_S_TEXT = 4084 };
// The notation save dialogs' box: every time through written out, no repeat signs.
enum : int { ID_N_UNROLL = 4085 };

const ResourceTable& trvResources();
