// The data-aware standard controls in one include.
#pragma once

#include "platform/dbctrls/DBCheckBox.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBImage.h"
#include "platform/dbctrls/DBLists.h"
#include "platform/dbctrls/DBLookup.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/dbctrls/DBRadioGroup.h"
#include "platform/dbctrls/DBText.h"
