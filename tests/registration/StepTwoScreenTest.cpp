#include "RegistrationFixture.h"
