#pragma once
// Memory for scene objects and behaviours, handed out side by side in the order
// they are made. A tick pass visits behaviours in creation order and reads each
// one's object: made one by one among their colliders, bodies and Bullet's own
// records, a big scene's would lie scattered over the heap, and a pass over
// 100,000 of them would wait on memory for each. Freed blocks are reused first,
// most recently freed first, and memory is never handed back.
//
// Under AddressSanitizer every block comes from the ordinary heap, so that a use
// after free is still caught.
#include <cstddef>

namespace platform {

void* poolAllocate(std::size_t size);
void poolFree(void* memory, std::size_t size);

} // namespace platform
