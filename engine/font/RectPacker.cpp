// The binary-tree rectangle packer of the font-texture generator and its sort order.
#include "engine/font/BitmapFont.h"

RectPackNode::RectPackNode(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
    : left(l), top(t), right(r), bottom(b) {}

RectPackNode::~RectPackNode() = default;

// Searches depth first: recursion tries the first child's subtree, then the loop moves on to the
// second, so the record lands in the earliest leaf that can take it. A null result means that no
// leaf had room, and then nothing has been cut.
RectPackNode* RectPackNode::Insert(GlyphPackRecord* record) {
    RectPackNode* node = this;
    for (;;) {
        if (node->first) {
            if (RectPackNode* placed = node->first->Insert(record)) return placed;
            node = node->second.get();
            continue;
        }
        // A taken leaf is never cut or reused.
        if (node->item) return nullptr;
        const std::int32_t w = node->right - node->left;
        const std::int32_t h = node->bottom - node->top;
        if (record->packedWidth > w || record->packedHeight > h) return nullptr;
        if (record->packedWidth == w && record->packedHeight == h) {
            node->item = record;
            record->placedLeft = node->left;
            record->placedTop = node->top;
            record->placedRight = node->right;
            record->placedBottom = node->bottom;
            return node;
        }
        const std::int32_t dw = w - record->packedWidth;
        const std::int32_t dh = h - record->packedHeight;
        // The larger remainder is kept in one piece. A 30x40 record in a free 100x50 leaf gives dw
        // 70 and dh 10, so the leaf becomes 30x50 and 70x50; the next pass cuts 30x50 into 30x40,
        // an exact fit, and 30x10.
        if (dw >= dh) {
            node->first =
                std::make_unique<RectPackNode>(node->left, node->top, node->left + record->packedWidth, node->bottom);
            node->second =
                std::make_unique<RectPackNode>(node->left + record->packedWidth, node->top, node->right, node->bottom);
        } else {
            node->first =
                std::make_unique<RectPackNode>(node->left, node->top, node->right, node->top + record->packedHeight);
            node->second =
                std::make_unique<RectPackNode>(node->left, node->top + record->packedHeight, node->right, node->bottom);
        }
        node = node->first.get();
    }
}

// Sorts wider records first and, at equal width, taller ones: 64x10 precedes 32x50.
int CompareGlyphSize(const GlyphPackRecord* x, const GlyphPackRecord* y) {
    if (x->packedWidth > y->packedWidth) return -1;
    if (x->packedWidth < y->packedWidth) return 1;
    if (x->packedHeight > y->packedHeight) return -1;
    if (x->packedHeight < y->packedHeight) return 1;
    return 0;
}
