// Ids of the setup program's resources and of the controls of its dialog.
#pragma once

#include "launcher/product_resolver.h"

constexpr UINT IDS_SETUP_INFO = zendrik::launcher::kInfoTextStringId;
constexpr UINT IDS_SETUP_CAPTION = zendrik::launcher::kSetupCaptionStringId;

constexpr UINT IDD_SETUP_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;  // the application icon
constexpr UINT IDB_MAKER = 129;      // 71 x 19, bottom right
constexpr UINT IDB_DISC = 130;       // 70 x 70, top right

constexpr int IDC_SETUP = 1000;
constexpr int IDC_PRODUCTS = 1001;
constexpr int IDC_INFO = 1002;
constexpr int IDC_MAKER_PICTURE = 1005;
constexpr int IDC_DISC_PICTURE = 1006;
