/*
 * Builds a job from its code and its text.
 */
#include "Kody/Zadanie.h"

CZadanie::CZadanie(tCOMMANDS code, const wxString& text) : m_code(code), m_text(text) {}
