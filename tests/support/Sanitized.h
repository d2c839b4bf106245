#pragma once
// MRV_SANITIZED is defined in an address, thread or memory sanitizer build:
// their runtimes reserve terabytes of address space and open files of their
// own, so tests that run mrv under a tight ulimit -v or -n skip themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MRV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MRV_SANITIZED 1
#endif
#endif
