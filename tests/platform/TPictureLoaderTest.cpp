#include "platform/TPictureLoader.h"

#include <gtest/gtest.h>
