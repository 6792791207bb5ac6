/*
 * Registers two types and checks that the container keeps their registration order, builds a type
 * only on its first read and then hands back that same object. A second registration of a type, or
 * a read of a type never registered, throws std::logic_error.
 */
#include <gtest/gtest.h>

#include <typeindex>

#include "platform/ProviderContainer.h"

using namespace ekyc;

namespace {
struct First {
    static inline int made = 0;
    First() { ++made; }
    int value = 0;
};
struct Second {};
}  // namespace

TEST(ProviderContainer, KeepsOrderCreatesOnFirstLookUpAndOnce) {
    ProviderContainer container;
    container.registerType<First>();
    container.registerType<Second>();
    EXPECT_EQ(container.registrationOrder(),
              (std::vector<std::type_index>{typeid(First), typeid(Second)}));

    // made is static and counts every construction, so it is cleared before the reads it is meant
    // to count.
    First::made = 0;
    EXPECT_FALSE(container.isCreated<First>());
    container.read<First>().value = 7;
    EXPECT_EQ(container.read<First>().value, 7);
    EXPECT_EQ(First::made, 1);
    EXPECT_FALSE(container.isCreated<Second>());

    EXPECT_THROW(container.registerType<First>(), std::logic_error);
    EXPECT_THROW(container.read<int>(), std::logic_error);
}
