// The library's dialog templates. They join the module's resources when the library is
// loaded (a registrar in dialog_templates.cpp); tests read them directly.
#pragma once

#include "platform/dialog_template.h"
#include "resource_ids.h"

namespace zendrik::server {

extern const DLGTEMPLATE kParameterDialogGerman;
extern const DLGTEMPLATE kParameterDialogEnglish;
extern const DLGTEMPLATE kMsgBoxDialog;
extern const DLGTEMPLATE kExtMsgBoxDialog;

// Adds the templates to the calling module's resources; repeated calls change nothing.
void registerDialogTemplates();

}  // namespace zendrik::server
