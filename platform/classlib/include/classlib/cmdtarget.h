// CCmdTarget: the base of every class that receives commands, window messages or automation
// calls.
#pragma once

#include "classlib/cobject.h"

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;
};
