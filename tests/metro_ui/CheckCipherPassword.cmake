# cmake -DVALUE=... -P CheckCipherPassword.cmake: the configure step's check of the cipher
# password setting, alone.
include(${CMAKE_CURRENT_LIST_DIR}/../../src/metro_ui/CipherPassword.cmake)
kw_check_metro_cipher_password("${VALUE}")
