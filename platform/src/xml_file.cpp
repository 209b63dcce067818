/*
 * Turns a pugixml parse result into a Korean message for the user. Failures of the whole file (not
 * found, I/O error, out of memory) give the bare status text. A missing root element gives a fixed
 * lead-in with the status in parentheses, and every other status also names the byte offset where
 * parsing stopped.
 */
#include "platform/xml_file.h"

namespace platform::file {

namespace {

// The XML library's status in Korean; nullptr for the ones that say where
// in the text the fault is not.
const char* statusText(pugi::xml_parse_status status)
{
    // Any status not listed falls through to a generic text after the switch.
    switch (status) {
    case pugi::status_ok: return "문제가 없습니다";
    case pugi::status_file_not_found: return "파일이 없습니다";
    case pugi::status_io_error: return "파일을 읽는 중에 오류가 났습니다";
    case pugi::status_out_of_memory: return "메모리가 부족합니다";
    case pugi::status_internal_error: return "XML을 읽는 중에 내부 오류가 났습니다";
    case pugi::status_unrecognized_tag: return "알 수 없는 태그가 있습니다";
    case pugi::status_bad_pi: return "문서 선언이나 처리 지시가 잘못되었습니다";
    case pugi::status_bad_comment: return "주석이 잘못되었습니다";
    case pugi::status_bad_cdata: return "문자 데이터 구역이 잘못되었습니다";
    case pugi::status_bad_doctype: return "문서 형식 선언이 잘못되었습니다";
    case pugi::status_bad_pcdata: return "태그 사이의 글자가 잘못되었습니다";
    case pugi::status_bad_start_element: return "여는 태그가 잘못되었습니다";
    case pugi::status_bad_attribute: return "속성이 잘못되었습니다";
    case pugi::status_bad_end_element: return "닫는 태그가 잘못되었습니다";
    case pugi::status_end_element_mismatch: return "여는 태그와 닫는 태그가 맞지 않습니다";
    case pugi::status_append_invalid_root: return "문서에 넣을 수 없는 항목입니다";
    case pugi::status_no_document_element: return "최상위 항목이 없습니다";
    }
    return "알 수 없는 오류입니다";
}

} // namespace

std::string parseCauseText(const pugi::xml_parse_result& parsed)
{
    switch (parsed.status) {
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    // These statuses concern the file as a whole, so no offset is given.
    case pugi::status_out_of_memory: return statusText(parsed.status);
    case pugi::status_no_document_element:
        return std::string("XML이 아니거나 잘린 파일입니다 (") + statusText(parsed.status) + ")";
    default:
        // For example, a bad attribute at offset 120 gives the lead-in, then 120 with the position
        // word, then the attribute's status text, all inside parentheses.
        return "XML이 아니거나 잘린 파일입니다 (" + std::to_string(parsed.offset) + "바이트 위치: " +
               statusText(parsed.status) + ")";
    }
}

} // namespace platform::file
