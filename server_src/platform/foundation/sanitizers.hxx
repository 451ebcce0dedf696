#pragma once
// Whether AddressSanitizer watches this build: code that keeps freed blocks
// for reuse hands each back to the heap instead, so that a use after the
// release or a read past a block is still caught.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
