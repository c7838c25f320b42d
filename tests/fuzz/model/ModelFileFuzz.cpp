// Feeds arbitrary bytes to the ".avr2" reader; a damaged file must be refused without a read
// outside its bytes. A file that is accepted is read again, emitter by emitter.
#include <cstddef>
#include <cstdint>

#include "engine/model/ModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ModelFileData model;
    if (ParseModelFile(data, size, &model)) {
        // The accepted records keep the promises the renderer relies on.
        for (const ModelFileAnimation& a : model.animations)
            for (const ModelKeyframe& k : a.keyframes)
                if (k.meshFrame >= model.header.frameCount) __builtin_trap();
        for (std::uint16_t i : model.indices)
            if (i >= model.header.vertexCount) __builtin_trap();
    }
    ModelByteReader reader(data, size);
    ModelFileEmitter emitter;
    ParseModelEmitter(reader, static_cast<std::uint8_t>(size & 0x7F), &emitter);
    return 0;
}
