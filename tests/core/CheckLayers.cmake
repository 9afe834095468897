# The layers point one way: app/data under app/views, app/records over them, the
# feature folders above those, and app/core's main window on top, which builds on
# every other folder (app/main.cpp likewise). A file may include the headers of its
# own folder and of the layers under it; a feature folder may include a header of
# another feature folder only where the list of ties below names that header.
# Nothing outside app/core and app/main.cpp includes a core/ header (the window's
# own, core/MAppWnd.h, stays behind MAppServices). Inside app/data the rooms point
# one way too: a file of a room includes the headers of its own room and of the
# rooms under it.
#   cmake -DSOURCE_DIR=<project folder> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.16)

# The folders under each layer, which its files may include.
set(below_data "")
set(below_views data)
set(below_records data views)
set(features parties catalog editor documents printing export settings resources)
foreach(feature ${features})
    set(below_${feature} data views records)
endforeach()
set(folders data views records core ${features})

# The rooms of the data library and the rooms under each: db (the file and its
# connection) under everything, documents over it, import, lists and tax side by
# side over documents, paper (what printing takes) on top.
set(data_rooms db documents import lists tax paper)
set(under_db "")
set(under_documents db)
set(under_import db documents)
set(under_lists db documents)
set(under_tax db documents)
set(under_paper db documents import lists tax)

# The ties between feature folders, the only headers a feature folder includes from
# another one, each line as "<folder>: <headers> | <why>".
set(ties
    "documents: editor/MInvoiceDlg.h editor/MNewDlg.h
        | a document list opens its documents in the invoice editor, and a new one after the chooser of its kind"
    "documents: export/MJpkFaDlg.h export/MJpkVatDlg.h export/MMailSendDlg.h
        | a document list exports its documents to JPK files and sends them by e-mail"
    "documents: printing/MDocPreviewDlg.h printing/MDocPrintDlg.h printing/MDocTemplate.h printing/MGenerateDlg.h printing/MInvoicePrintPreview.h printing/MInvoiceSetSelectedPrintPreview.h printing/MPrinterMargins.h printing/MStatementTemplate.h printing/MTemplateEngine.h printing/MTemplateRun.h
        | a document list previews, prints and saves as PDF its documents, through the templates"
    "editor: parties/MBuyerDlg.h parties/MSellerDlg.h
        | the editor opens the seller's and the buyers' dialogs in invoice mode, on the document's own copies"
    "editor: catalog/MProductDlg.h catalog/MCurrencyRatingDlg.h
        | the editor opens the dialogs of a product line and of the currency rating in invoice mode"
    "printing: parties/MSellerLogo.h
        | a printed document shows the seller's logo from the file the seller's dialog saved"
    "printing: export/MMailSendDlg.h
        | a document's preview sends the document by e-mail"
    "settings: printing/MPrinterMargins.h
        | the page setup dialog shows the margins that printing keeps and has it read those it stored"
)
foreach(tie ${ties})
    string(REGEX REPLACE "[ \t\n]+" " " tie "${tie}")
    if(NOT tie MATCHES "^([a-z]+): ([^|]+) \\| .+$")
        message(FATAL_ERROR "A tie is not \"<folder>: <headers> | <why>\": ${tie}")
    endif()
    separate_arguments(headers UNIX_COMMAND "${CMAKE_MATCH_2}")
    list(APPEND tied_${CMAKE_MATCH_1} ${headers})
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
set(offenders "")
foreach(source ${sources})
    if(NOT source MATCHES "^app/([a-z]+)/")
        continue()  # app/main.cpp starts the window and may include anything
    endif()
    set(folder ${CMAKE_MATCH_1})
    if(folder STREQUAL "core")
        continue()
    endif()
    set(room "")
    if(source MATCHES "^app/data/([a-z]+)/")
        set(room ${CMAKE_MATCH_1})
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+[\"<]")
    foreach(include ${includes})
        if(NOT include MATCHES "#[ \t]*include[ \t]+[\"<](\\.\\./)?([a-z]+)/([^\">]+)[\">]")
            continue()
        endif()
        set(included ${CMAKE_MATCH_2})
        set(header ${CMAKE_MATCH_2}/${CMAKE_MATCH_3})
        if(room IN_LIST data_rooms AND header MATCHES "^data/([a-z]+)/")
            set(other ${CMAKE_MATCH_1})
            if(other IN_LIST data_rooms AND NOT other STREQUAL room AND NOT other IN_LIST under_${room})
                if(room IN_LIST under_${other})
                    list(APPEND offenders "${source} includes ${header}: data/${room} lies under data/${other}")
                else()
                    list(APPEND offenders "${source} includes ${header}: data/${room} and data/${other} stand side by side")
                endif()
            endif()
        endif()
        if(NOT included IN_LIST folders OR included STREQUAL folder OR included IN_LIST below_${folder}
           OR header IN_LIST tied_${folder})
            continue()
        endif()
        if(included STREQUAL "core")
            list(APPEND offenders "${source} includes ${header}: only app/core and app/main.cpp include a core/ header")
        elseif(folder IN_LIST features AND included IN_LIST features)
            set(tied_there ${tied_${folder}})
            list(FILTER tied_there INCLUDE REGEX "^${included}/")
            if(tied_there)
                list(APPEND offenders "${source} includes ${header}: the ties of ${folder} to ${included} name other headers")
            else()
                list(APPEND offenders "${source} includes ${header}: ${folder} does not use ${included} by design")
            endif()
        else()
            list(APPEND offenders "${source} includes ${header}: ${folder} lies under ${included}")
        endif()
    endforeach()
endforeach()
if(offenders)
    string(REPLACE ";" "\n  " list "${offenders}")
    message(FATAL_ERROR "An include points the wrong way between the layers"
                        " (the ties between feature folders are listed in tests/core/CheckLayers.cmake):\n  ${list}")
endif()
