// The whole registry contract; include once per implementation and instantiate with
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, RegistryContract, Backend);
#pragma once

#include "platform/winreg/tests/contract_keys.h"
#include "platform/winreg/tests/contract_values.h"

namespace brindle::winreg::testing {

REGISTER_TYPED_TEST_SUITE_P(RegistryContract, SizeQueryWithNullBufferAndShortBuffer,
                            DataIsStoredAndEnumeratedWithItsType,
                            DwordIsFourLittleEndianBytes,
                            ValueNamesIgnoreCaseAndKeepTheirCase,
                            NullAndEmptyValueNameAreTheDefaultValue, EnumValueBuffers,
                            CreateAndOpenSeveralLevels, KeyNamesIgnoreCaseAndKeepTheirCase,
                            EightBitLettersIgnoreCase,
                            SubkeysEnumerateInCaseInsensitiveOrder,
                            QueryInfoKeyCountsAndLongestLengths, NarrowMaskRefusesEveryWrite,
                            DeleteKeyRefusesAKeyWithSubkeys, HandleToADeletedKey,
                            InvalidHandles, NamesWithQuotesWildcardsAndEightBitBytes,
                            KeyNameLengthLimit);

}  // namespace brindle::winreg::testing
