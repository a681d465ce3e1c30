# The shared cipher password must be a GUID in its 38-character braced form, such as
# {BD2935A4-E02A-4D8F-95EF-8C6FE48BB691}. Anything else stops the configure step: with an
# empty password the default cipher copies text unchanged, and the master password would
# travel in clear.
function(kw_check_metro_cipher_password AValue)
  string(REPEAT "[0-9A-Fa-f]" 4 hex4)
  set(guid "^{${hex4}${hex4}-${hex4}-${hex4}-${hex4}-${hex4}${hex4}${hex4}}$")
  string(LENGTH "${AValue}" length)
  if(NOT length EQUAL 38 OR NOT "${AValue}" MATCHES "${guid}")
    message(FATAL_ERROR "KW_METRO_CIPHER_PASSWORD must be a GUID in braces, 38 characters "
                        "(for example {BD2935A4-E02A-4D8F-95EF-8C6FE48BB691}); it is \"${AValue}\".")
  endif()
endfunction()
