// The renderer as the decoders' update sink; its target is a RenderTarget.
#pragma once

#include "decode/update_hooks.h"

extern const UpdateSink kRenderSink;
