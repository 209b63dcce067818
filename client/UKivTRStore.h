#pragma once
// TR definition files: the request and subscription lists of a TR manager,
// kept as UTF-8 XML beside the programs.
//
//   <root>
//     <RQList>
//       <TRItem TRID="TRN03001" Server="301" TRName="...">
//         <InFieldList RecordSize="52">
//           <Field FieldName="시장" DataType="dtInt" DataKind="dkInt" Length="4"/>
//           ...
//         </InFieldList>
//         <OutFieldList RecordSize="60"> ... </OutFieldList>
//         <OutArrayList RecordSize="36" RecordCount="0"> ... </OutArrayList>
//       </TRItem>
//     </RQList>
//     <SBList> ... </SBList>
//   </root>
//
// Item attributes: TRID and Server (required), TRName, SvcType, Serial,
// ClientUse, RecvState, Subject, RecvMsg, Section. List elements:
// InFieldList, OutFieldList, InArrayList, OutArrayList, each with an optional
// RecordSize that must equal the sum of its fields' widths; array lists may
// carry RecordCount and TableName. Field attributes: FieldName, DataType,
// DataKind, Length (required), FixedPos, DivValue (default 1), Value (scalar
// fields); codes of a dkOpt field are <Opt Value="..." Disp="..."/> children.
// A field bound to a property has a <TargetProp Control="..." PropName="..."
// PropType="tkInteger"/> child (its path starts at the owner of the TR
// manager the lists belong to) and one <Target .../> child, of the same
// attributes, for each further binding; an array list's DataSet names the
// owner's shared table store that its TableName is found in.

#include <filesystem>
#include <string>

#include "UKivTRItem.h"

// Reads both lists from the file and appends their items to RQList and
// SBList (linked to each list's owner, with its receive event). On any error
// (unreadable file, unknown name, a width that breaks its type's rule, a
// RecordSize that does not match) nothing is appended and `error` says what
// and where.
bool LoadTRDefinitions(const std::filesystem::path& file, TTRItemList& RQList,
                       TTRItemList& SBList, std::string& error);

// The same from XML text in memory.
bool LoadTRDefinitionsFromText(std::string_view xml, TTRItemList& RQList, TTRItemList& SBList,
                               std::string& error);
