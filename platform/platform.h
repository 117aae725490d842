// The platform layer: object model, strings, text engine, containers, streams and host services.
#pragma once

#include "platform/base/exceptions.h"
#include "platform/base/interface.h"
#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/base/set.h"
#include "platform/base/strings.h"
#include "platform/base/sync.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"
#include "platform/base/units.h"
#include "platform/classes/streams.h"
#include "platform/text/format.h"
#include "platform/text/format_settings.h"
#include "platform/text/datetime.h"
