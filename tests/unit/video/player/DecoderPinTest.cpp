// The decoder finds its one pin by its name and no other.
#include <gtest/gtest.h>

#include "platform/dshow/MediaDecoder.h"

namespace {

// Each case pairs an id given to the decoder's FindPin with the result it must return; only the
// exact name, case included, yields a pin.
struct FindCase {
    const char16_t* id;
    HRESULT result;
};

TEST(DecoderPinTest, FindPinAnswersOnlyToTheInputPinsName) {
    const FindCase cases[] = {{u"Input", S_OK},
                              {u"Output", VFW_E_NOT_FOUND},
                              {u"", VFW_E_NOT_FOUND},
                              {u"input", VFW_E_NOT_FOUND},
                              {nullptr, E_POINTER}};
    auto* decoder = new MediaDecoderFilter();  // made with one reference
    for (const FindCase& c : cases) {
        // Starts from a non-null value, so the null expected after each failure, a null id
        // included, proves that FindPin cleared it.
        IPin* pin = reinterpret_cast<IPin*>(0x1);
        EXPECT_EQ(decoder->FindPin(c.id, &pin), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(pin, decoder->InputPin());
            if (pin) pin->Release();
        } else {
            EXPECT_EQ(pin, nullptr);
        }
    }
    EXPECT_EQ(decoder->FindPin(u"Input", nullptr), E_POINTER);
    EXPECT_EQ(decoder->Release(), 0u);
}

}  // namespace
