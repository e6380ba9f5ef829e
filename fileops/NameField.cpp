/*
 * Keeps an unchanged proposed name exactly, blanks included; trims edited text.
 */
#include "fileops/NameField.h"

Westring NameFieldText(const Westring& field, const Westring& proposed) {
    return field.EqualsExact(proposed) ? field : field.Trim();
}
