// GpuTypes: the fixed-function choices the render step and the display trees set on the context.
#pragma once

namespace platform {

// Factors of the blend equation result = source × sourceFactor + destination × destinationFactor.
enum class BlendFactor {
    Zero,
    One,
    SourceAlpha,
    OneMinusSourceAlpha,
    SourceColor,
    OneMinusSourceColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    DestinationColor,
    OneMinusDestinationColor,
};

enum class CompareMode { Never, Less, LessEqual, Equal, GreaterEqual, Greater, NotEqual, Always };

// Which faces are dropped; None draws both.
enum class Culling { None, Back, Front };

// Native GL enum of a blend factor or comparison (for code that talks to GL directly).
unsigned toGl(BlendFactor f);
unsigned toGl(CompareMode m);

}  // namespace platform
